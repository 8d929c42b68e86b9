#pragma once

#include <QObject>
#include <QString>

// The platform's speech synthesiser as the reading sessions drive it. Voice values are ours: volume
// 0…1, rate 0…1 with 0.5 the normal speed, pitch 0.5…2 with 1 the normal pitch. The notifications
// concern the utterance being spoken and arrive on a later event turn.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A language tag such as "zh-CN".
    virtual void setLanguage(const QString &language) = 0;
    virtual bool isLanguageAvailable(const QString &language) const = 0;
    virtual void setVoiceValues(double volume, double rate, double pitch) = 0;
    // 1 when the engine took the text.
    virtual int speak(const QString &text) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

signals:
    void started();
    void completed();
    void cancelled();
    void failed(const QString &message);
};
