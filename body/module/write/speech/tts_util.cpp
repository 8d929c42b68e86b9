#include "tts_util.h"

#include "qt_speech_engine.h"
#include "speech_engine.h"
#include "tool/log/common_log.h"
#include "tts_session.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QCoreApplication>
#include <QTimer>

TTSUtil &TTSUtil::getInstance()
{
    static GlobalSlate::Lazy<TTSUtil> instance("TTSUtil");
    return instance.get();
}

namespace {

std::unique_ptr<SpeechEngine> platformEngine()
{
    return std::make_unique<QtSpeechEngine>(TTSUtil::language);
}

} // namespace

TTSUtil::TTSUtil()
    : _factory(platformEngine)
{ }

void TTSUtil::setEngineFactory(EngineFactory factory)
{
    _factory = factory ? std::move(factory) : EngineFactory(platformEngine);
}

std::unique_ptr<TtsSession> TTSUtil::createSession()
{
    std::unique_ptr<TtsSession> session(new TtsSession(*this));
    _sessions.append(session.get());
    // Making the engine takes a while (plug-ins, the speech service): it is made when the UI thread
    // is next idle, not at the first speech, which comes from a key press. The engine must live on
    // the thread that speaks through it, so it cannot be made on another one.
    if (!_engine && !_preparing) {
        _preparing = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            _preparing = false;
            if (_sessions.isEmpty())
                return;
            try {
                ensureEngine();
            } catch (const AppException &error) {
                // Said again to the author at the first speech.
                CommonLog::logWarn(QStringLiteral("tts engine unavailable: ") + error.message());
            }
        });
    }
    return session;
}

void TTSUtil::ensureEngine()
{
    if (!_engine) {
        _engine = _factory();
        SpeechEngine *engine = _engine.get();
        QObject::connect(engine, &SpeechEngine::started, engine, [this] {
            if (_current)
                _current->setSpeaking(true);
        });
        QObject::connect(engine, &SpeechEngine::completed, engine, [this] {
            if (!_current)
                return;
            if (_current->_waiter)
                _current->endWait(std::nullopt);
            else
                _current->setSpeaking(false);
        });
        // A stop already ended its session; a late notice must not end the next speech.
        QObject::connect(engine, &SpeechEngine::cancelled, engine, [this] {
            if (_current && _current->isSpeaking())
                onCancelled(_current);
        });
        QObject::connect(engine, &SpeechEngine::failed, engine, [this](const QString &message) {
            if (!_current)
                return;
            CommonLog::logError(QStringLiteral("tts error, msg = ") + message);
            TtsSession *session = _current;
            session->setSpeaking(false);
            session->endWait(TtsSession::errorReason);
        });
    }
}

void TTSUtil::speakPiece(TtsSession *session, const QString &piece)
{
    ensureEngine();
    if (_current != session) {
        if (_current && _current->isSpeaking())
            stop(_current);
        _engine->setLanguage(language);
        _engine->setVoiceValues(session->volume(), session->speechRate(), session->pitch());
        _current = session;
    }
    if (piece.isEmpty())
        throw AppException(emptyText);
    if (!_engine->isLanguageAvailable(language))
        throw AppException(noEngine);
    if (_engine->speak(piece) != 1)
        throw AppException(refused);
}

void TTSUtil::stop(TtsSession *session)
{
    if (session != _current || (!session->isSpeaking() && !session->_waiter))
        return;
    if (_engine && _engine->isLanguageAvailable(language))
        _engine->stop();
    // The session ends now: the engine's notice may come late, or after the next speech began.
    onCancelled(session);
}

void TTSUtil::pause(TtsSession *session, bool hold)
{
    if (session != _current || !session->isSpeaking() || !_engine)
        return;
    if (hold)
        _engine->pause();
    else
        _engine->resume();
}

void TTSUtil::onCancelled(TtsSession *session)
{
    session->setSpeaking(false);
    session->endWait(TtsSession::cancelReason);
}

void TTSUtil::release(TtsSession *session)
{
    const qsizetype i = _sessions.indexOf(session);
    if (i < 0)
        return;
    _sessions.removeAt(i);
    _sessions.removeAll(nullptr);
    if (!_sessions.isEmpty()) {
        if (_current == session)
            _current = nullptr;
        return;
    }
    _current = nullptr;
    if (_engine) {
        _engine->stop();
        _engine.reset();
    }
}
