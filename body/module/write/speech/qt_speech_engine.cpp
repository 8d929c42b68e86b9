#include "qt_speech_engine.h"

#include "speech_values.h"

#include <QVoice>

#include <algorithm>

namespace {

// Some engines name a voice's language with a code QLocale does not know ("cmn"): the voice's name
// then tells its language.
bool voiceSpeaks(const QVoice &voice, const QLocale &wanted)
{
    if (voice.locale().language() == wanted.language())
        return true;
    const QString name = voice.name();
    if (wanted.language() == QLocale::Chinese)
        return name.contains(QLatin1String("Chinese"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("Mandarin"), Qt::CaseInsensitive);
    return name.contains(QLocale::languageToString(wanted.language()), Qt::CaseInsensitive);
}

bool offers(const QTextToSpeech &tts, const QLocale &wanted)
{
    if (tts.state() == QTextToSpeech::Error
        && tts.errorReason() == QTextToSpeech::ErrorReason::Initialization)
        return false;
    for (const QLocale &locale : tts.availableLocales())
        if (locale.language() == wanted.language())
            return true;
    const QList<QVoice> voices = tts.availableVoices();
    return std::any_of(
        voices.cbegin(), voices.cend(), [&wanted](const QVoice &v) { return voiceSpeaks(v, wanted); });
}

QLocale localeOf(const QString &language)
{
    return QLocale(QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
}

} // namespace

QtSpeechEngine::QtSpeechEngine(const QString &preferredLanguage, const QString &engineName, QObject *parent)
    : SpeechEngine(parent)
{
    const QLocale wanted = localeOf(preferredLanguage);
    const QStringList engines
        = engineName.isEmpty() ? QTextToSpeech::availableEngines() : QStringList {engineName};
    for (const QString &name : engines) {
        auto candidate = std::make_unique<QTextToSpeech>(name);
        if (offers(*candidate, wanted)) {
            _tts = std::move(candidate);
            break;
        }
        if (!_tts)
            _tts = std::move(candidate);
    }
    if (!_tts)
        _tts = std::make_unique<QTextToSpeech>();
    _last = _tts->state();
    // Queued: a notification's handler may start the next utterance, which the engine must not see
    // from inside its own state change.
    connect(_tts.get(), &QTextToSpeech::stateChanged, this, &QtSpeechEngine::onState, Qt::QueuedConnection);
    connect(_tts.get(), &QTextToSpeech::errorOccurred, this, &QtSpeechEngine::onError, Qt::QueuedConnection);
    connect(_tts.get(), &QTextToSpeech::errorOccurred, this,
        [this](QTextToSpeech::ErrorReason reason, const QString &) {
            if (reason == QTextToSpeech::ErrorReason::Input
                || reason == QTextToSpeech::ErrorReason::Initialization)
                _refused = true;
        });
}

QtSpeechEngine::~QtSpeechEngine()
{
    _tts->disconnect(this);
}

QString QtSpeechEngine::engineName() const
{
    return _tts->engine();
}

void QtSpeechEngine::setLanguage(const QString &language)
{
    const QLocale wanted = localeOf(language);
    for (const QLocale &locale : _tts->availableLocales()) {
        if (locale.language() == wanted.language() && locale.territory() == wanted.territory()) {
            _tts->setLocale(locale);
            return;
        }
    }
    for (const QLocale &locale : _tts->availableLocales()) {
        if (locale.language() == wanted.language()) {
            _tts->setLocale(locale);
            return;
        }
    }
    for (const QVoice &voice : _tts->availableVoices()) {
        if (voiceSpeaks(voice, wanted)) {
            _tts->setVoice(voice);
            return;
        }
    }
}

bool QtSpeechEngine::isLanguageAvailable(const QString &language) const
{
    return offers(*_tts, localeOf(language));
}

void QtSpeechEngine::setVoiceValues(double volume, double rate, double pitch)
{
    const QtVoiceValues qt = SpeechValues::toQt(volume, rate, pitch);
    _tts->setVolume(qt.volume);
    _tts->setRate(qt.rate);
    _tts->setPitch(qt.pitch);
}

int QtSpeechEngine::speak(const QString &text)
{
    _refused = false;
    _tts->say(text);
    return _refused ? 0 : 1;
}

void QtSpeechEngine::stop()
{
    if (_tts->state() == QTextToSpeech::Speaking || _tts->state() == QTextToSpeech::Paused)
        ++_pendingStops;
    _tts->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechEngine::pause()
{
    _tts->pause(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechEngine::resume()
{
    _tts->resume();
}

void QtSpeechEngine::onState(QTextToSpeech::State state)
{
    const QTextToSpeech::State last = _last;
    _last = state;
    if (state == QTextToSpeech::Speaking && last != QTextToSpeech::Paused) {
        emit started();
    } else if (state == QTextToSpeech::Ready
        && (last == QTextToSpeech::Speaking || last == QTextToSpeech::Paused)) {
        if (_pendingStops > 0) {
            --_pendingStops;
            emit cancelled();
        } else {
            emit completed();
        }
    }
}

void QtSpeechEngine::onError(QTextToSpeech::ErrorReason reason, const QString &message)
{
    // A voice setting the engine cannot take is no failure of the utterance.
    if (reason == QTextToSpeech::ErrorReason::Configuration)
        return;
    _pendingStops = 0;
    emit failed(message);
}
