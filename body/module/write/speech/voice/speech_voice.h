#pragma once

#include <QString>

#include <functional>
#include <memory>

// A speech synthesiser of the library corvane_speech_part (Qt TextToSpeech). Voice values are Qt's
// (volume 0…1, rate and pitch -1…1). The notices concern the utterance being spoken and arrive on a
// later event turn.
class SpeechVoice
{
public:
    struct Events
    {
        std::function<void()> started;
        std::function<void()> completed;
        std::function<void()> cancelled;
        std::function<void(const QString &)> failed;
    };

    virtual ~SpeechVoice() = default;

    // The engine in use; empty when none is installed.
    virtual QString engineName() const = 0;
    // A language tag such as "zh-CN".
    virtual void setLanguage(const QString &language) = 0;
    virtual bool isLanguageAvailable(const QString &language) const = 0;
    virtual void setVoiceValues(double volume, double rate, double pitch) = 0;
    // 1 when the engine took the text.
    virtual int speak(const QString &text) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// The entry object of corvane_speech_part.
class SpeechPart
{
public:
    // Unless an engine is named, the first installed engine that offers the preferred language;
    // without any such engine, the first one Qt names.
    virtual std::unique_ptr<SpeechVoice> make(
        const QString &preferredLanguage, const QString &engineName, SpeechVoice::Events events)
        = 0;

protected:
    ~SpeechPart() = default;
};
