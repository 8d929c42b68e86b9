#pragma once

#include "tool/app/completer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class TtsSession;

// What a session reads through: the process's speech engine, shared with the other sessions.
class TtsHost
{
public:
    // Hands one piece to the engine, making the session the current one; raises the author's
    // message when it cannot.
    virtual void speakPiece(TtsSession *session, const QString &piece) = 0;
    // Stops, holds or continues the session's speech when it is the current one.
    virtual void stop(TtsSession *session) = 0;
    virtual void pause(TtsSession *session, bool hold) = 0;
    // Forgets the session; the last one releases the engine.
    virtual void release(TtsSession *session) = 0;

protected:
    ~TtsHost() = default;
};

// One reader of the process's speech engine. Only the session that spoke last owns the engine's
// voice and notifications; a text longer than the chunk capacity is handed over piece by piece,
// each after the previous one was spoken.
class TtsSession : public QObject
{
    Q_OBJECT

public:
    // Failure texts that end a long speech quietly.
    static inline const QString cancelReason = QStringLiteral("cancel");
    static inline const QString errorReason = QStringLiteral("error");
    static inline const QString destroyReason = QStringLiteral("destroy");

    ~TtsSession() override;

    bool isSpeaking() const { return _speaking; }
    double volume() const { return _volume; }
    double speechRate() const { return _speechRate; }
    double pitch() const { return _pitch; }
    qsizetype chunkCapacity() const { return _chunkCapacity; }

    // Completes once the text (or its last piece) was handed to the engine; raises the engine's
    // refusal as an AppException with the message the author is shown.
    QCoro::Task<void> speak(QString text);
    // Stops this session's speech when it is the current one and speaking.
    QCoro::Task<void> stop();
    // Holds and continues this session's speech when it is the current one and speaking.
    void pause();
    void resume();
    // Ends the session: a pending piece wait ends quietly, and the last session releases the engine.
    QCoro::Task<void> destroy();

signals:
    void speakingChanged(bool speaking);

private:
    friend class TTSUtil;
    explicit TtsSession(TtsHost &host, QObject *parent = nullptr);

    void setSpeaking(bool speaking);
    // Ends the wait for the piece being spoken: none = spoken, else the failure text.
    void endWait(std::optional<QString> failure);

    TtsHost &_host;
    bool _speaking = false;
    double _volume = 1.0;
    double _speechRate = 0.6;
    double _pitch = 1.0;
    qsizetype _chunkCapacity = 3000;
    std::optional<Completer<std::optional<QString>>> _waiter;
};
