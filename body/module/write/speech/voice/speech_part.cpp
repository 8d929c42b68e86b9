/*
 * Wraps one QTextToSpeech object as a SpeechVoice and hands voices out through a C entry point. A
 * voice picks its engine on construction, then turns the engine's state changes and errors into
 * the started, completed, cancelled and failed events. Those events are queued, so they reach the
 * caller from the event loop, while a refusal is caught directly so that speak can return it. The
 * engine does not say why an utterance ended: a count of requested stops tells a cancelled one
 * from a completed one.
 */
#include "speech_voice.h"

#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace {

// Some engines name a voice's language with a code QLocale does not know ("cmn"): the voice's name
// then tells its language.
bool voiceSpeaks(const QVoice &voice, const QLocale &wanted)
{
    // Only the language counts, not the territory: a zh_TW voice passes for zh-CN.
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
    // An engine that failed to start is passed over before its locales and voices are asked for.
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

// "zh-CN" becomes "zh_CN", read as Chinese in China. A tag QLocale does not know gives the C
// locale.
QLocale localeOf(const QString &language)
{
    return QLocale(QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
}

class TextToSpeechVoice : public SpeechVoice
{
public:
    TextToSpeechVoice(const QString &preferredLanguage, const QString &engineName, Events events)
        : _events(std::move(events))
    {
        const QLocale wanted = localeOf(preferredLanguage);
        const QStringList engines
            = engineName.isEmpty() ? QTextToSpeech::availableEngines() : QStringList {engineName};
        // The first engine that offers the language wins. The first candidate is kept meanwhile as
        // the fallback: with engines A and B where only B offers it, A is held and then replaced
        // by B. A named engine is the only candidate, so it is kept either way.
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
        // Read before the connections are made, so the first notice is compared with the state the
        // engine really started from.
        _last = _tts->state();
        // Queued: a notice's handler may start the next utterance, which the engine must not see from
        // inside its own state change.
        QObject::connect(
            _tts.get(), &QTextToSpeech::stateChanged, &_context,
            [this](QTextToSpeech::State state) { onState(state); }, Qt::QueuedConnection);
        QObject::connect(
            _tts.get(), &QTextToSpeech::errorOccurred, &_context,
            [this](QTextToSpeech::ErrorReason reason, const QString &message) { onError(reason, message); },
            Qt::QueuedConnection);
        // Not queued, unlike the two above: on the same thread it runs inside say(), so speak can
        // read _refused as soon as say() returns.
        QObject::connect(_tts.get(), &QTextToSpeech::errorOccurred, &_context,
            [this](QTextToSpeech::ErrorReason reason, const QString &) {
                if (reason == QTextToSpeech::ErrorReason::Input
                    || reason == QTextToSpeech::ErrorReason::Initialization)
                    _refused = true;
            });
    }

    // _tts is destroyed before _context, so without this a notice sent while the engine shuts down
    // could still reach the handlers. Notices already queued are dropped with _context.
    ~TextToSpeechVoice() override { _tts->disconnect(&_context); }

    QString engineName() const override { return _tts->engine(); }

    // Tries the exact territory, then the language alone, then a voice whose name tells the
    // language. When all three find nothing, the engine keeps the voice it had.
    void setLanguage(const QString &language) override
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

    bool isLanguageAvailable(const QString &language) const override
    {
        return offers(*_tts, localeOf(language));
    }

    void setVoiceValues(double volume, double rate, double pitch) override
    {
        _tts->setVolume(volume);
        _tts->setRate(rate);
        _tts->setPitch(pitch);
    }

    // Returns 0 only for an input or initialization error raised during say(). The queued handler
    // sees that same error too, so a failed event follows the 0; later errors arrive as that event
    // alone.
    int speak(const QString &text) override
    {
        _refused = false;
        _tts->say(text);
        return _refused ? 0 : 1;
    }

    void stop() override
    {
        // Counted only while an utterance runs or is held. A stop on an idle engine brings no
        // change to Ready, and its count would make the next normal end look cancelled.
        if (_tts->state() == QTextToSpeech::Speaking || _tts->state() == QTextToSpeech::Paused)
            ++_pendingStops;
        _tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    void pause() override { _tts->pause(QTextToSpeech::BoundaryHint::Immediate); }

    void resume() override { _tts->resume(); }

private:
    static void tell(const std::function<void()> &event)
    {
        if (event)
            event();
    }

    // Ready to Speaking is a start, Paused to Speaking is only a resume. Speaking or Paused to
    // Ready is an end: after one stop the count goes from 1 to 0 and cancelled is told, and the
    // next end finds 0 and is completed.
    void onState(QTextToSpeech::State state)
    {
        const QTextToSpeech::State last = _last;
        _last = state;
        if (state == QTextToSpeech::Speaking && last != QTextToSpeech::Paused) {
            tell(_events.started);
        } else if (state == QTextToSpeech::Ready
            && (last == QTextToSpeech::Speaking || last == QTextToSpeech::Paused)) {
            if (_pendingStops > 0) {
                --_pendingStops;
                tell(_events.cancelled);
            } else {
                tell(_events.completed);
            }
        }
    }

    void onError(QTextToSpeech::ErrorReason reason, const QString &message)
    {
        // A voice setting the engine cannot take is no failure of the utterance.
        if (reason == QTextToSpeech::ErrorReason::Configuration)
            return;
        // A stop still counted here would otherwise mark a later utterance as cancelled when it
        // ends normally.
        _pendingStops = 0;
        if (_events.failed)
            _events.failed(message);
    }

    Events _events;
    // The receiver of the engine's notices: they stop with this voice.
    QObject _context;
    // Declared after _context so that it is destroyed first.
    std::unique_ptr<QTextToSpeech> _tts;
    // The state last delivered to onState; it can lag behind _tts->state() while notices are
    // queued.
    QTextToSpeech::State _last = QTextToSpeech::Ready;
    // Stops asked for while an utterance ran: each ends one utterance as cancelled.
    int _pendingStops = 0;
    bool _refused = false;
};

class TextToSpeechPart final : public SpeechPart
{
public:
    std::unique_ptr<SpeechVoice> make(
        const QString &preferredLanguage, const QString &engineName, SpeechVoice::Events events) override
    {
        return std::make_unique<TextToSpeechVoice>(preferredLanguage, engineName, std::move(events));
    }
};

} // namespace

// Unmangled, so the symbol can be looked up by name. The returned object is static and stays owned
// by this library: callers must not delete it.
extern "C" Q_DECL_EXPORT void *corvane_part_entry()
{
    static TextToSpeechPart part;
    return &part;
}
