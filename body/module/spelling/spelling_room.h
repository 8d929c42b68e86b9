#pragma once

#include "entity/dto/spelling_room_dto.h"
#include "entity/dto/spelling_welcome_dto.h"
#include "module/messager/message_session.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_log.h"
#include "module/spelling/spelling_types.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Chatter;
class Recorder;
class SpellingActor;
class SpellingCallback;
class SpellingRoom;

// Watches the one open room; every operation does nothing unless overridden.
class SpellingRoomListener
{
public:
    virtual ~SpellingRoomListener() = default;
    virtual void onRoomEnter(SpellingRoom &room) { }
    virtual void onRoomUpdate(SpellingRoom &room) { }
    virtual void onRoomLeave(int reason) { }
};

// The one open word-race room: the server's room record, the push session its topics are
// subscribed on, the profile cache front, the room log and the game. Made only by entering or
// creating a room; at most one is open (current()). UI thread only.
class SpellingRoom : public std::enable_shared_from_this<SpellingRoom>
{
public:
    // What rooms reach outside themselves; the program's own in standard().
    struct Services
    {
        // "未连接消息服务" while the push connection is down.
        std::function<QCoro::Task<MessageSession>()> createSession;
        std::function<QCoro::Task<SpellingInRoomDto>(qint64 roomNo, std::optional<QString> password)>
            entryRoom;
        std::function<QCoro::Task<SpellingInRoomDto>(qint64 play, qint64 condition, qint64 maxPlayer,
            std::optional<QString> password, std::optional<qint64> timing, bool repeat,
            std::optional<QString> name, std::optional<QString> intro)>
            createRoom;
        std::function<QCoro::Task<SpellingWelcomeDto>()> welcome;
        std::function<qint64()> uid;
        std::function<QString()> deviceId;
        std::function<void(const QString &text)> toast;
        std::function<void(const QString &text)> toastFail;
        PlayerCenter::Services players;
        SpellingGame::Env game;
        // The race log; "spelling.log" in the log folder when empty.
        QString logPath;

        static Services standard();
    };

    // The services every room from now on uses.
    static void setServices(Services services);
    static Services &services();

    // The open room, or null.
    static std::shared_ptr<SpellingRoom> current();

    // Enters a room, or returns the open one whatever number was asked.
    static QCoro::Task<std::shared_ptr<SpellingRoom>> entrySpellingRoom(
        EntryType type, qint64 roomNo, std::optional<QString> password);
    static QCoro::Task<std::shared_ptr<SpellingRoom>> createSpellingRoom(qint64 play, qint64 condition,
        qint64 maxPlayer, std::optional<QString> password, std::optional<qint64> timing, bool repeat,
        std::optional<QString> name, std::optional<QString> intro);

    static void addSpellingRoomListener(SpellingRoomListener *listener);
    static void removeSpellingRoomListener(SpellingRoomListener *listener);

    SpellingRoom(MessageSession session, SpellingInRoomDto record);
    ~SpellingRoom();

    // Leaves with reason 1 (the account services stop).
    void destroy();

    void addSpellingCallback(SpellingCallback *callback);
    void removeSpellingCallback(SpellingCallback *callback);

    qint64 uid() const { return _game->uid(); }
    qint64 roomNo() const { return _record.roomNo; }
    const SpellingInRoomDto &record() const { return _record; }
    SpellingGame &game() const { return *_game; }
    const MessageSession &session() const { return _session; }
    PlayerCenter &playerCenter() { return _players; }
    // A new role object for the user's role: owner, seated player or audience.
    std::unique_ptr<SpellingActor> actor();
    Chatter &chatter() const;
    Recorder &recorder() const;
    std::optional<QDateTime> autoStartTime() const { return _game->autoStartTime(); }
    QDateTime timeoutDissolveTime() const { return _game->timeoutDissolveTime(); }
    bool autoStartRepeat() const { return _game->autoStartRepeat(); }
    bool isCountdown() const { return _game->countdown() >= 0; }
    // Runs the action only while the push connection is up; else the toast "未连接拼字服务".
    void perform(const std::function<void()> &action);

    static QString roomNoKey(qint64 uid) { return QStringLiteral("RoomNo_") + QString::number(uid); }

private:
    // The steps every way in shares: the open room wins, then the push session, the service's
    // answer (`ask`), the open room again, and the new room's game before `after`.
    static QCoro::Task<std::shared_ptr<SpellingRoom>> openRoom(
        std::function<QCoro::Task<SpellingInRoomDto>()> ask, std::function<void(SpellingRoom &)> after);
    // The service's answer to a creation; the name and intro given become the dialog's defaults.
    static QCoro::Task<SpellingInRoomDto> createAnswer(qint64 play, qint64 condition, qint64 maxPlayer,
        std::optional<QString> password, std::optional<qint64> timing, bool repeat,
        std::optional<QString> name, std::optional<QString> intro);
    void connectGame();
    void afterEntry(EntryType type);
    void afterCreate();
    void spellingRoomEnter();
    void spellingRoomLeave(int reason);
    void spellingRoomUpdate();

    MessageSession _session;
    SpellingInRoomDto _record;
    PlayerCenter _players;
    SpellingLog _log;
    std::unique_ptr<SpellingGame> _game;
    qint64 _accountUid = 0;
};

// A change of the user's typed words (the writing statistics' word collector): goes to the open
// room's own count.
void spellingWordsInput(int alter);

// At start-up: re-enters the room this device was in (the stored "RoomNo_<uid>"), then runs
// `onReconnected` and shows "已重连拼字房间"; forgets the number when the welcome names no room here.
QCoro::Task<> spellingStartupCheck(std::function<void()> onReconnected);
