/*
 * Opens, holds and leaves the single race room, and passes its events to the registered listeners.
 * Entering and creating share openRoom, which awaits a push session and then the service's answer,
 * builds the room, connects its game and only then lets it become current. The game reports
 * changes and the leave through callbacks; leaving clears the current room, the subscriptions, the
 * log and the stored room number. That number is what lets spellingStartupCheck return to the room
 * after a restart.
 */
#include "module/spelling/spelling_room.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "module/account/master.h"
#include "module/messager/messager.h"
#include "module/spelling/recorder.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_bounds.h"
#include "module/spelling/spelling_subscriber.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <QTimer>

#include <algorithm>

namespace {
std::shared_ptr<SpellingRoom> &currentRoom()
{
    CORVANE_UI_THREAD_ONLY("SpellingRoom");
    static std::shared_ptr<SpellingRoom> room;
    static const GlobalSlate::Member joined("SpellingRoom.current", [] { room.reset(); });
    return room;
}

// The pointers are not owned: a listener has to be removed before it is destroyed.
std::vector<SpellingRoomListener *> &roomListeners()
{
    CORVANE_UI_THREAD_ONLY("SpellingRoom");
    static std::vector<SpellingRoomListener *> listeners;
    static const GlobalSlate::Member joined("SpellingRoom.listeners", [] { listeners.clear(); });
    return listeners;
}

// Each listener in turn; one that fails is skipped.
template<typename F> void tellListeners(F &&call)
{
    // The loop runs over a copy, so a listener may add or remove listeners from inside its call
    // without invalidating the iteration. One added then waits for the next event; one removed
    // then is still called in this round and must live until it ends.
    const auto listeners = roomListeners();
    for (SpellingRoomListener *listener : listeners) {
        try {
            call(*listener);
        } catch (const std::exception &error) {
            CommonLog::logWarn(QStringLiteral("SpellingRoomListener:") + errorText(error));
        }
    }
}
} // namespace

SpellingRoom::Services SpellingRoom::Services::standard()
{
    Services services;
    services.createSession = [] { return Messager::instance().createSession(); };
    services.entryRoom = [](qint64 roomNo, std::optional<QString> password) {
        return api().spelling().entryRoom(roomNo, std::move(password));
    };
    services.createRoom = [](qint64 play, qint64 condition, qint64 maxPlayer, std::optional<QString> password,
                              std::optional<qint64> timing, bool repeat, std::optional<QString> name,
                              std::optional<QString> intro) {
        return api().spelling().createRoom(play, condition, maxPlayer, std::move(password), timing, repeat,
            std::move(name), std::move(intro));
    };
    services.welcome = [] { return api().spelling().welcome(); };
    services.uid = [] { return Master::uid(); };
    services.deviceId = [] { return Devices::get().deviceId(); };
    services.toast = [](const QString &text) { Toasts::showInfo(text); };
    services.toastFail = [](const QString &text) { Toasts::showFail(text); };
    services.players = PlayerCenter::Services::standard();
    services.game = SpellingGame::Env::standard();
    return services;
}

SpellingRoom::Services &SpellingRoom::services()
{
    static Services services = Services::standard();
    static const GlobalSlate::Member joined(
        "SpellingRoom::services", [] { services = Services::standard(); });
    return services;
}

void SpellingRoom::setServices(Services services)
{
    SpellingRoom::services() = std::move(services);
}

std::shared_ptr<SpellingRoom> SpellingRoom::current()
{
    return currentRoom();
}

void SpellingRoom::addSpellingRoomListener(SpellingRoomListener *listener)
{
    auto &listeners = roomListeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void SpellingRoom::removeSpellingRoomListener(SpellingRoomListener *listener)
{
    auto &listeners = roomListeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// The game is not made here because connectGame needs weak_from_this, which is empty until
// make_shared has finished.
SpellingRoom::SpellingRoom(MessageSession session, SpellingInRoomDto record)
    : _session(std::move(session))
    , _record(std::move(record))
    , _players(services().players)
    , _log(services().logPath.isEmpty() ? SpellingLog::defaultPath() : services().logPath,
          services().game.clock)
    , _accountUid(services().uid())
{
    SpellingBounds::cutRecord(_record);
}

SpellingRoom::~SpellingRoom() = default;

QCoro::Task<std::shared_ptr<SpellingRoom>> SpellingRoom::openRoom(
    std::function<QCoro::Task<SpellingInRoomDto>()> ask, std::function<void(SpellingRoom &)> after)
{
    if (auto open = currentRoom())
        co_return open;
    auto sessionMaking = services().createSession();
    MessageSession session = co_await std::move(sessionMaking);
    auto asking = ask();
    SpellingInRoomDto record = co_await std::move(asking);
    // Both awaits let other code run, so another call may have opened its room meanwhile. If rooms
    // 7 and 8 are asked for together and 7 finishes first, the call for 8 drops its record and
    // returns room 7.
    if (auto open = currentRoom())
        co_return open;
    auto room = std::make_shared<SpellingRoom>(std::move(session), std::move(record));
    room->connectGame();
    after(*room);
    co_return room;
}

QCoro::Task<std::shared_ptr<SpellingRoom>> SpellingRoom::entrySpellingRoom(
    EntryType type, qint64 roomNo, std::optional<QString> password)
{
    return openRoom(
        [roomNo, password = std::move(password)] { return services().entryRoom(roomNo, password); },
        [type](SpellingRoom &room) { room.afterEntry(type); });
}

QCoro::Task<std::shared_ptr<SpellingRoom>> SpellingRoom::createSpellingRoom(qint64 play, qint64 condition,
    qint64 maxPlayer, std::optional<QString> password, std::optional<qint64> timing, bool repeat,
    std::optional<QString> name, std::optional<QString> intro)
{
    // The lambda only starts createAnswer, whose by-value parameters stay in its own coroutine
    // frame, so the name and intro are still there after the await.
    return openRoom(
        [=] { return createAnswer(play, condition, maxPlayer, password, timing, repeat, name, intro); },
        [](SpellingRoom &room) { room.afterCreate(); });
}

QCoro::Task<SpellingInRoomDto> SpellingRoom::createAnswer(qint64 play, qint64 condition, qint64 maxPlayer,
    std::optional<QString> password, std::optional<qint64> timing, bool repeat, std::optional<QString> name,
    std::optional<QString> intro)
{
    auto creating = services().createRoom(play, condition, maxPlayer, password, timing, repeat, name, intro);
    SpellingInRoomDto record = co_await std::move(creating);
    // Reached only when the creation succeeded; a failed one leaves the stored defaults as they
    // were. A missing or empty name or intro removes its key, so the old default does not return.
    if (name && !name->isEmpty())
        detachLogged(
            kv().setString(QStringLiteral("cacheDefaultName"), *name), QStringLiteral("SpellingRoom.create"));
    else
        detachLogged(kv().remove(QStringLiteral("cacheDefaultName")), QStringLiteral("SpellingRoom.create"));
    if (intro && !intro->isEmpty())
        detachLogged(kv().setString(QStringLiteral("cacheDefaultIntro"), *intro),
            QStringLiteral("SpellingRoom.create"));
    else
        detachLogged(kv().remove(QStringLiteral("cacheDefaultIntro")), QStringLiteral("SpellingRoom.create"));
    co_return record;
}

void SpellingRoom::connectGame()
{
    // The room owns the game, so a shared pointer in these callbacks would keep both alive for
    // ever; the weak one is locked for the length of each call. The accessors use _game unchecked,
    // so this has to run before the room is handed out.
    const std::weak_ptr<SpellingRoom> weak = weak_from_this();
    _game = std::make_unique<SpellingGame>(
        [weak] {
            if (auto room = weak.lock())
                room->spellingRoomUpdate();
        },
        [weak](int reason) {
            if (auto room = weak.lock())
                room->spellingRoomLeave(reason);
        },
        _players, _record, _accountUid, [this](const QString &line) { _log.info(line); }, services().game);
    _session.subscribe({_game->roomSub(), _game->playerSub()});
}

void SpellingRoom::afterEntry(EntryType type)
{
    // Current is set before the game's entry step and the listeners run, so code they call finds
    // the room through current().
    currentRoom() = shared_from_this();
    _game->afterEntry(type);
    spellingRoomEnter();
}

void SpellingRoom::afterCreate()
{
    currentRoom() = shared_from_this();
    _game->afterCreate();
    spellingRoomEnter();
}

void SpellingRoom::spellingRoomEnter()
{
    tellListeners([this](SpellingRoomListener &l) { l.onRoomEnter(*this); });
    // spellingStartupCheck looks for this key at the next start; without it the welcome is not
    // asked.
    detachLogged(kv().setInt(roomNoKey(_accountUid), _record.roomNo), QStringLiteral("SpellingRoom.enter"));
}

void SpellingRoom::spellingRoomUpdate()
{
    tellListeners([this](SpellingRoomListener &l) { l.onRoomUpdate(*this); });
}

void SpellingRoom::spellingRoomLeave(int reason)
{
    // The game that called this is still on the stack: the room goes in a later turn of the loop.
    std::shared_ptr<SpellingRoom> keep = shared_from_this();
    // Cleared before the listeners are told, so current() no longer gives them this room; a
    // different current room is left in place.
    if (currentRoom().get() == this)
        currentRoom().reset();
    try {
        _session.unsubscribe({_game->roomSub(), _game->playerSub()});
    } catch (const std::exception &error) {
        // The log must still be open here, as entries after its destroy are dropped.
        _log.info(QStringLiteral("unsubscribe:") + errorText(error));
    }
    _log.destroy();
    tellListeners([reason](SpellingRoomListener &l) { l.onRoomLeave(reason); });
    detachLogged(kv().remove(roomNoKey(_accountUid)), QStringLiteral("SpellingRoom.leave"));
    QTimer::singleShot(0, [keep] {});
}

void SpellingRoom::destroy()
{
    _game->destroy();
}

void SpellingRoom::addSpellingCallback(SpellingCallback *callback)
{
    _game->addSpellingCallback(callback);
}

void SpellingRoom::removeSpellingCallback(SpellingCallback *callback)
{
    _game->removeSpellingCallback(callback);
}

Chatter &SpellingRoom::chatter() const
{
    return _game->chatter();
}

Recorder &SpellingRoom::recorder() const
{
    return _game->recorder();
}

std::unique_ptr<SpellingActor> SpellingRoom::actor()
{
    // The owner is asked about first, so an owner who also counts as a player gets the owner's
    // role object.
    if (_game->isOwner())
        return std::make_unique<SpellingActorOwner>(*_game);
    if (_game->isPlayer())
        return std::make_unique<SpellingActorPlayer>(*_game);
    return std::make_unique<SpellingActorAudience>(*_game);
}

void SpellingRoom::perform(const std::function<void()> &action)
{
    // An action refused here is dropped, not queued for the reconnection.
    if (!_session.isConnected()) {
        services().toast(QStringLiteral("未连接拼字服务"));
        return;
    }
    action();
}

void spellingWordsInput(int alter)
{
    if (const auto room = SpellingRoom::current())
        room->recorder().changeWord(alter);
}

QCoro::Task<> spellingStartupCheck(std::function<void()> onReconnected)
{
    auto &services = SpellingRoom::services();
    const QString key = SpellingRoom::roomNoKey(services.uid());
    if (!kv().getInt(key))
        co_return;
    try {
        auto asking = services.welcome();
        const SpellingWelcomeDto welcome = co_await std::move(asking);
        // The account may be in a room on another device; only one held by this device is
        // re-entered, under the number from the welcome rather than the stored one.
        if (welcome.room && welcome.room->deviceId == services.deviceId()) {
            auto entering
                = SpellingRoom::entrySpellingRoom(EntryType::reconnect, welcome.room->roomNo, std::nullopt);
            co_await std::move(entering);
            // The room is already entered, so a failing callback gets its own toast and does not
            // undo that or reach the outer handler.
            try {
                if (onReconnected)
                    onReconnected();
                services.toast(QStringLiteral("已重连拼字房间"));
            } catch (const std::exception &error) {
                services.toastFail(errorText(error));
            }
            co_return;
        }
        // A failed welcome or entry jumps to the handler below and keeps the number, so the next
        // start can try again.
        auto removing = kv().remove(key);
        co_await std::move(removing);
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("spellingStartupCheck:") + errorText(error) + QLatin1Char('\n'));
    }
}
