#pragma once

#include "tts_session.h"
#include "util/global_slate.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class SpeechEngine;

// The one speech engine of the process and the sessions that read through it. The engine is made
// when the UI thread is idle after a session was created (at the latest at the first speech) and
// dropped with the last session.
class TTSUtil : private TtsHost
{
public:
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

    static inline const QString language = QStringLiteral("zh-CN");
    static inline const QString emptyText = QStringLiteral("朗读文本不能为空");
    static inline const QString noEngine = QStringLiteral("未找到语音引擎，请重启墨岚或检查语音设置");
    static inline const QString refused = QStringLiteral("朗读失败，请检查语音设置");

    static TTSUtil &getInstance();

    // Replaces how the engine is made; none restores the platform's. Takes effect at the next engine.
    void setEngineFactory(EngineFactory factory);
    // A new session, owned by the caller; it stays listed until destroyed.
    std::unique_ptr<TtsSession> createSession();

    bool hasEngine() const { return _engine != nullptr; }
    SpeechEngine *engine() const { return _engine.get(); }
    TtsSession *current() const { return _current; }
    qsizetype sessionCount() const { return _sessions.size(); }

private:
    friend class GlobalSlate::Lazy<TTSUtil>;
    TTSUtil();

    void speakPiece(TtsSession *session, const QString &piece) override;
    void stop(TtsSession *session) override;
    void pause(TtsSession *session, bool hold) override;
    void release(TtsSession *session) override;
    void ensureEngine();
    void onCancelled(TtsSession *session);

    EngineFactory _factory;
    std::unique_ptr<SpeechEngine> _engine;
    QList<QPointer<TtsSession>> _sessions;
    QPointer<TtsSession> _current;
    bool _preparing = false;
};
