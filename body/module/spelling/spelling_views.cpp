/*
 * Feeds a race page from the player cache, the game's signals, the push connection and the clock.
 * The stream listeners differ only in the source and signal they pass to the shared base, which
 * calls the builder once during construction and again at each signal. A player's profile comes
 * from an asynchronous fetch instead, and the running time from a timer that re-arms itself.
 * Sources are held through QPointer where they may go before the page does, and then read as the
 * initial lifecycle or as disconnected.
 */
#include "module/spelling/spelling_views.h"

#include "module/messager/message_client.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_room.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"

#include <algorithm>
#include <chrono>

namespace {
// Fetches the profile and hands it to the model while the model lives.
QCoro::Task<> loadPlayer(QPointer<SpellingPlayer> model, PlayerCenter *center, qint64 uid,
    std::function<void(SpellingPlayer &, const PlayerInfo &)> apply)
{
    auto fetching = center->getPlayerInfo(uid);
    const PlayerInfo info = co_await std::move(fetching);
    // The model may have been deleted while the fetch was suspended; the QPointer is then null and
    // the profile is dropped.
    if (model)
        apply(*model, info);
}
} // namespace

SpellingPlayer::SpellingPlayer(Builder builder, PlayerCenter &center, qint64 uid, QObject *parent)
    : QObject(parent)
    , _builder(std::move(builder))
    , _info(PlayerCenter::fastGetPlayInfo(uid))
{
    if (_builder)
        _builder(_info);
    // A cached profile was already delivered by the call above, so no fetch is started and
    // changed() is not emitted later.
    if (PlayerCenter::cached(uid))
        return;
    detachLogged(loadPlayer(this, &center, uid,
                     [](SpellingPlayer &model, const PlayerInfo &info) {
                         model._info = info;
                         if (model._builder)
                             model._builder(info);
                         emit model.changed();
                     }),
        QStringLiteral("SpellingPlayer.getPlayerInfo"));
}

SpellingLifecycle::SpellingLifecycle(Builder builder, SpellingRoom &room, QObject *parent)
    : SpellingStreamListener(
        [game = QPointer<SpellingGame>(&room.game()), builder = std::move(builder)] {
            // The base constructor runs this builder before _game is initialised, so the lambda
            // carries its own pointer and must not read the member.
            if (builder && game)
                builder(game->lifecycle());
        },
        &room.game(), &SpellingGame::lifecycleChanged, parent)
    , _game(&room.game())
{ }

Lifecycle SpellingLifecycle::lifecycle() const
{
    return _game ? _game->lifecycle() : Lifecycle::initial;
}

namespace {
MessageClient *connectedClient(SpellingRoom &room)
{
    return static_cast<MessageClient *>(room.session().connectedStream());
}

bool isUp(const MessageClient *client)
{
    return client && !client->isDestroyed() && client->isConnected();
}
} // namespace

SpellingConnected::SpellingConnected(Builder builder, SpellingRoom &room, QObject *parent)
    : SpellingStreamListener(
        [client = QPointer<MessageClient>(connectedClient(room)), builder = std::move(builder)] {
            if (builder)
                builder(isUp(client));
        },
        connectedClient(room), &MessageClient::connectedChanged, parent)
    , _client(connectedClient(room))
{ }

bool SpellingConnected::connected() const
{
    return isUp(_client);
}

PlayerAttrListener::PlayerAttrListener(Builder builder, SpellingGame &game, QObject *parent)
    : SpellingStreamListener(std::move(builder), &game, &SpellingGame::playerAttrChanged, parent)
{ }

PlayerRecordListener::PlayerRecordListener(Builder builder, SpellingGame &game, QObject *parent)
    : SpellingStreamListener(std::move(builder), &game, &SpellingGame::playerRecordChanged, parent)
{ }

ConditionListener::ConditionListener(Builder builder, SpellingRule &rule, QObject *parent)
    : SpellingStreamListener(std::move(builder), &rule, &SpellingRule::conditionChanged, parent)
{ }

SpellingDuration::SpellingDuration(
    qint64 startTime, const AppClock *clock, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _startTime(startTime)
    , _clock(clock ? clock : AppClock::system())
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
{
    schedule();
}

SpellingDuration::~SpellingDuration()
{
    // The pending callback captures this object, so it is cancelled here; _timer holds the latest
    // id because each re-arming overwrites it.
    _scheduler->cancel(_timer);
}

void SpellingDuration::schedule()
{
    // Each timer fires once and arms the next before emitting, so a slot that deletes this object
    // on changed() still leaves a valid id to cancel. The minute counts from construction, not
    // from the race's start: a model made at 90 seconds redraws at 150, not at 120.
    _timer = _scheduler->schedule(std::chrono::milliseconds(redrawMs), this, [this] {
        schedule();
        emit changed();
    });
}

QString SpellingDuration::textAt(qint64 startTime, qint64 nowSeconds)
{
    // Both times are in seconds. A start ahead of the local clock counts as 0, and part minutes
    // are cut off: 119 seconds show as 1.
    const qint64 elapsed = std::max<qint64>(0, nowSeconds - startTime);
    return QStringLiteral("已用时：") + QString::number(elapsed / 60) + QStringLiteral("分钟");
}

QString SpellingDuration::text() const
{
    return textAt(_startTime, _clock->nowMs() / 1000);
}

std::shared_ptr<SpellingRoom> spellingPanelRoom()
{
    auto room = SpellingRoom::current();
    if (!room)
        throw AppException(QStringLiteral("您还未加入任何拼字房间"));
    return room;
}
