#pragma once

#include "entity/dto/player_info.h"
#include "module/spelling/spelling_types.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class MessageClient;
class PlayerCenter;
class SpellingGame;
class SpellingRoom;
class SpellingRule;

// The small models a race page binds to: each holds the current value of one source, calls the
// page's builder with it at once and on every change, and emits changed().

// A player's profile: the stand-by one until the real one arrives.
class SpellingPlayer : public QObject
{
    Q_OBJECT

public:
    using Builder = std::function<void(const PlayerInfo &)>;
    SpellingPlayer(Builder builder, PlayerCenter &center, qint64 uid, QObject *parent = nullptr);
    const PlayerInfo &info() const { return _info; }

signals:
    void changed();

private:
    Builder _builder;
    PlayerInfo _info;
};

// Rebuilds on every event of one source's stream; the builder reads the current value itself.
class SpellingStreamListener : public QObject
{
    Q_OBJECT

public:
    using Builder = std::function<void()>;
    template<typename Source, typename Signal>
    SpellingStreamListener(Builder builder, Source *source, Signal signal, QObject *parent = nullptr)
        : QObject(parent)
        , _builder(std::move(builder))
    {
        if (source)
            connect(source, signal, this, &SpellingStreamListener::rebuild);
        rebuild();
    }

signals:
    void changed();

private:
    void rebuild()
    {
        if (_builder)
            _builder();
        emit changed();
    }

    Builder _builder;
};

// The game's lifecycle.
class SpellingLifecycle : public SpellingStreamListener
{
    Q_OBJECT

public:
    using Builder = std::function<void(Lifecycle)>;
    SpellingLifecycle(Builder builder, SpellingRoom &room, QObject *parent = nullptr);
    Lifecycle lifecycle() const;

private:
    QPointer<SpellingGame> _game;
};

// Whether the room's push connection is up.
class SpellingConnected : public SpellingStreamListener
{
    Q_OBJECT

public:
    using Builder = std::function<void(bool)>;
    SpellingConnected(Builder builder, SpellingRoom &room, QObject *parent = nullptr);
    bool connected() const;

private:
    QPointer<MessageClient> _client;
};

// The game's attribute stream.
class PlayerAttrListener : public SpellingStreamListener
{
    Q_OBJECT

public:
    PlayerAttrListener(Builder builder, SpellingGame &game, QObject *parent = nullptr);
};

// The game's record stream.
class PlayerRecordListener : public SpellingStreamListener
{
    Q_OBJECT

public:
    PlayerRecordListener(Builder builder, SpellingGame &game, QObject *parent = nullptr);
};

// The rule's condition stream.
class ConditionListener : public SpellingStreamListener
{
    Q_OBJECT

public:
    ConditionListener(Builder builder, SpellingRule &rule, QObject *parent = nullptr);
};

class AppClock;
class Scheduler;

// The running time of a race since its start: "已用时：<minutes>分钟", redrawn once a minute.
class SpellingDuration : public QObject
{
    Q_OBJECT

public:
    static constexpr int redrawMs = 60'000;

    SpellingDuration(qint64 startTime, const AppClock *clock = nullptr, Scheduler *scheduler = nullptr,
        QObject *parent = nullptr);
    ~SpellingDuration() override;

    QString text() const;
    static QString textAt(qint64 startTime, qint64 nowSeconds);

signals:
    void changed();

private:
    void schedule();

    qint64 _startTime;
    const AppClock *_clock;
    Scheduler *_scheduler;
    quint64 _timer = 0;
};

// The room the writing page's race panel shows: the open one; "您还未加入任何拼字房间" without one.
std::shared_ptr<SpellingRoom> spellingPanelRoom();
