#pragma once

#include "speech_engine.h"

#include <memory>

class SpeechVoice;

// The speech engine through Qt TextToSpeech, loaded with the first engine (making one throws the
// author's message when it cannot be). Unless an engine is named, it takes the first installed engine
// that offers the preferred language (Chinese); without any such engine, the first one Qt names.
class QtSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    explicit QtSpeechEngine(const QString &preferredLanguage = QStringLiteral("zh-CN"),
        const QString &engineName = QString(), QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    // The name of the engine in use; empty when none is installed.
    QString engineName() const;

    void setLanguage(const QString &language) override;
    bool isLanguageAvailable(const QString &language) const override;
    void setVoiceValues(double volume, double rate, double pitch) override;
    int speak(const QString &text) override;
    void stop() override;
    void pause() override;
    void resume() override;

private:
    std::unique_ptr<SpeechVoice> _voice;
};
