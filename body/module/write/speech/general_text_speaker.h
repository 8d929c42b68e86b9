#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class TtsSession;

// A reader with a speech session of its own.
class GeneralTextSpeaker : public QObject
{
    Q_OBJECT

public:
    explicit GeneralTextSpeaker(QObject *parent = nullptr);
    ~GeneralTextSpeaker() override;

    QCoro::Task<void> speak(QString text);
    QCoro::Task<void> stop();
    // Ends the speech session; the engine is released with the last one.
    QCoro::Task<void> destroy();
    bool isSpeaking() const;
    TtsSession &session() const { return *_session; }

private:
    std::unique_ptr<TtsSession> _session;
};
