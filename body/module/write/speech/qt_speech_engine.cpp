/*
 * Adapts a voice object from the speech library to the engine interface. The constructor gets the
 * library's entry object, ties the voice's four callbacks to this object's signals and keeps the
 * voice; later calls go straight to it, except that volume, rate and pitch are converted first.
 */
#include "qt_speech_engine.h"

#include "module/write/speech/voice/speech_voice.h"
#include "speech_values.h"
#include "tool/part/part_library.h"

QtSpeechEngine::QtSpeechEngine(const QString &preferredLanguage, const QString &engineName, QObject *parent)
    : SpeechEngine(parent)
{
    auto &part
        = PartLibrary::entry<SpeechPart>(QStringLiteral("corvane_speech_part"), QStringLiteral("朗读"));
    // The callbacks capture `this` unguarded. They rely on the voice being owned here, where it is
    // destroyed before the QObject base that emits the signals.
    SpeechVoice::Events events;
    events.started = [this] { emit started(); };
    events.completed = [this] { emit completed(); };
    events.cancelled = [this] { emit cancelled(); };
    events.failed = [this](const QString &message) { emit failed(message); };
    _voice = part.make(preferredLanguage, engineName, std::move(events));
}

QtSpeechEngine::~QtSpeechEngine() = default;

QString QtSpeechEngine::engineName() const
{
    return _voice->engineName();
}

void QtSpeechEngine::setLanguage(const QString &language)
{
    _voice->setLanguage(language);
}

bool QtSpeechEngine::isLanguageAvailable(const QString &language) const
{
    return _voice->isLanguageAvailable(language);
}

void QtSpeechEngine::setVoiceValues(double volume, double rate, double pitch)
{
    // Normal speech, given as 1, 0.5 and 1, reaches the voice as 1, 0 and 0.
    const QtVoiceValues qt = SpeechValues::toQt(volume, rate, pitch);
    _voice->setVoiceValues(qt.volume, qt.rate, qt.pitch);
}

int QtSpeechEngine::speak(const QString &text)
{
    return _voice->speak(text);
}

void QtSpeechEngine::stop()
{
    _voice->stop();
}

void QtSpeechEngine::pause()
{
    _voice->pause();
}

void QtSpeechEngine::resume()
{
    _voice->resume();
}
