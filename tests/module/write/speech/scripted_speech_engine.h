#pragma once

#include "module/write/speech/speech_engine.h"

#include <QStringList>
#include <QTimer>

// The platform's synthesiser as a test drives it: it records what it is asked, starts an utterance
// on the next event turn, and ends it only when the test says so (or at once when `autoComplete`).
class ScriptedSpeechEngine : public SpeechEngine
{
public:
    struct Voice
    {
        double volume;
        double rate;
        double pitch;
    };

    // Shared with the test, which keeps it after TTSUtil drops the engine.
    struct Record
    {
        QStringList spoken;
        QStringList languages;
        QList<Voice> voices;
        int stops = 0;
        int pauses = 0;
        int resumes = 0;
        bool chinese = true;
        int answer = 1;
        bool autoComplete = false;
        bool alive = false;
    };

    explicit ScriptedSpeechEngine(std::shared_ptr<Record> record)
        : _record(std::move(record))
    {
        _record->alive = true;
    }
    ~ScriptedSpeechEngine() override { _record->alive = false; }

    void setLanguage(const QString &language) override { _record->languages << language; }
    bool isLanguageAvailable(const QString &language) const override
    {
        return _record->chinese && language == QStringLiteral("zh-CN");
    }
    void setVoiceValues(double volume, double rate, double pitch) override
    {
        _record->voices << Voice {volume, rate, pitch};
    }
    int speak(const QString &text) override
    {
        _record->spoken << text;
        if (_record->answer != 1)
            return _record->answer;
        _speaking = true;
        QTimer::singleShot(0, this, [this] {
            emit started();
            if (_record->autoComplete)
                complete();
        });
        return 1;
    }
    void stop() override
    {
        ++_record->stops;
        if (!_speaking)
            return;
        _speaking = false;
        QTimer::singleShot(0, this, [this] { emit cancelled(); });
    }
    void pause() override { ++_record->pauses; }
    void resume() override { ++_record->resumes; }

    // The utterance under way ends spoken.
    void complete()
    {
        _speaking = false;
        emit completed();
    }
    void fail(const QString &message)
    {
        _speaking = false;
        emit failed(message);
    }

private:
    std::shared_ptr<Record> _record;
    bool _speaking = false;
};
