#include "tts_session.h"

#include "tts_util.h"
#include "util/app_exception.h"
#include "util/values.h"

#include <QPointer>

TtsSession::TtsSession(QObject *parent)
    : QObject(parent)
{ }

TtsSession::~TtsSession()
{
    endWait(destroyReason);
    TTSUtil::getInstance()._destroy(this);
}

void TtsSession::setSpeaking(bool speaking)
{
    if (_speaking == speaking)
        return;
    _speaking = speaking;
    emit speakingChanged(speaking);
}

void TtsSession::endWait(std::optional<QString> failure)
{
    if (!_waiter)
        return;
    // The waiting speech resumes inside complete(); take the waiter out first.
    Completer<std::optional<QString>> waiter = *_waiter;
    _waiter.reset();
    waiter.complete(std::move(failure));
}

QCoro::Task<void> TtsSession::speak(QString text)
{
    // A long speech still waiting between its pieces gives way to this one.
    endWait(cancelReason);
    TTSUtil &tts = TTSUtil::getInstance();
    if (text.size() <= _chunkCapacity) {
        tts._speak(this, text);
        co_return;
    }
    const QStringList pieces = Values::splitByCapacity(text);
    QPointer<TtsSession> self(this);
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        tts._speak(this, pieces[i]);
        Completer<std::optional<QString>> waiter;
        _waiter = waiter;
        const std::optional<QString> failure = co_await waiter;
        if (!self)
            co_return;
        _waiter.reset();
        if (failure) {
            if (*failure == cancelReason || *failure == errorReason || *failure == destroyReason)
                co_return;
            throw AppException(*failure);
        }
    }
    tts._speak(this, pieces.last());
}

QCoro::Task<void> TtsSession::stop()
{
    TTSUtil::getInstance()._stop(this);
    co_return;
}

void TtsSession::pause()
{
    TTSUtil::getInstance()._pause(this, true);
}

void TtsSession::resume()
{
    TTSUtil::getInstance()._pause(this, false);
}

QCoro::Task<void> TtsSession::destroy()
{
    endWait(destroyReason);
    TTSUtil::getInstance()._destroy(this);
    co_return;
}
