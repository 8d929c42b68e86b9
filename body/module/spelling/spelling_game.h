#pragma once

#include "entity/dto/spelling_room_dto.h"
#include "module/spelling/spelling_rank.h"
#include "module/spelling/spelling_rule.h"
#include "module/spelling/spelling_types.h"
#include "proto/spelling_codec.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppClock;
class Chatter;
class Op;
class PlayerCenter;
class PlayerSubscriber;
class Recorder;
class RoomSubscriber;
class Scheduler;
class SpellingCallback;

// The client's mirror of one race room as the server describes it in the messages of the room's two
// topics: lifecycle, owner, players with their prepared and left flags, word counts, audience, start
// and end. It keeps the user's own count, drives the 1-second clock and tells the pages through
// SpellingCallback listeners and its change signals. UI thread only; handlers, ticks and user
// operations never overlap.
class SpellingGame : public QObject
{
    Q_OBJECT

public:
    // What the game reads and tells outside the room; the program's own ones when left empty.
    struct Env
    {
        const AppClock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        // The account's 灵石 balance after a settlement.
        std::function<void(qint64 ling)> updateLing;
        // A failure toast.
        std::function<void(const QString &text)> showFail;

        static Env standard();
    };

    // Words a minute of a time race counts as.
    static constexpr int wordsPerMinute = 300;
    static constexpr int countdownStart = 10;
    static constexpr qint64 activeMs = 5000;
    static constexpr int reportEveryTicks = 5;
    static constexpr int remindCooldownSeconds = 60;
    // The most players a room seats, whatever its creator's membership.
    static constexpr qint64 largestRoom = 50;

    // Throws "不支持的拼字模式" for a play other than 1 or 2.
    SpellingGame(std::function<void()> roomUpdate, std::function<void(int reason)> roomLeave,
        PlayerCenter &players, SpellingInRoomDto &record, qint64 uid,
        std::function<void(const QString &)> log, Env env = Env::standard());
    ~SpellingGame() override;

    void afterEntry(EntryType type);
    void afterCreate();
    // Leaves with reason 1, "拼字房间被销毁".
    void destroy();

    void addSpellingCallback(SpellingCallback *callback);
    void removeSpellingCallback(SpellingCallback *callback);

    Lifecycle lifecycle() const { return _lifecycle; }
    qint64 uid() const { return _uid; }
    qint64 owner() const { return _owner; }
    qint64 roomNo() const { return _record.roomNo; }
    const QString &ownDeviceId() const { return _ownDeviceId; }
    const SpellingInRoomDto &record() const { return _record; }
    bool isOwner() const { return _uid == _owner; }
    bool isPlayer() const { return attrOf(_uid) != nullptr; }
    const PlayerAttr *selfAttr() const { return attrOf(_uid); }
    const PlayerRecord *selfRecord() const { return recordOf(_uid); }
    const PlayerAttr *attrOf(qint64 uid) const;
    const PlayerRecord *recordOf(qint64 uid) const;
    // In the room's order; a player newly known is at the end.
    const std::vector<PlayerAttr> &playerAttrs() const { return _attrs; }
    // Sorted by rank.
    const std::vector<PlayerRecord> &playerRecords() const { return _records; }
    const std::vector<qint64> &audiences() const { return _audiences; }
    int playerPrepareCount() const;
    bool isAllPrepare() const;
    // 1-based place, -1 without a record.
    int getPlayerRank(qint64 uid) const;
    QDateTime timeoutDissolveTime() const;
    std::optional<QDateTime> autoStartTime() const;
    bool autoStartRepeat() const { return _autoStartRepeat; }
    bool chatDisabled() const { return _chatDisabled; }
    qint64 startTime() const { return _startTime; }
    int countdown() const { return _countdown; }
    SpellingRule &rule() const { return *_rule; }
    bool hasLeft() const { return _left; }
    // The user's own remind cooldown, when the user has a seat.
    void setRemindCooldown(int seconds);

    Op &op();
    Chatter &chatter();
    Recorder &recorder();
    const std::shared_ptr<RoomSubscriber> &roomSub() const { return _roomSub; }
    const std::shared_ptr<PlayerSubscriber> &playerSub() const { return _playerSub; }
    const Env &env() const { return _env; }
    qint64 nowMs() const;
    void log(const QString &line) const;

    // Asks the server for the whole room (OpSync); failures are only logged.
    void requestSync();
    // One message of the room's topics, its id already taken off; throws for a body that does not
    // decode.
    void handleMessage(quint32 id, const QByteArray &body);

    // Adds `word` to the count, or sets it to `words`; never below 0. Null without such a record.
    const PlayerRecord *updateRecordWord(qint64 uid, std::optional<qint64> word, std::optional<qint64> words);
    // The user's own typing while running.
    void onLocalRecordWord(qint64 delta);
    // Progress of w words towards a target t: 1 at or above it, else whole hundredths.
    static double progressOf(qint64 words, qint64 target);

signals:
    // The lifecycle stream: each change, and again when the countdown ends or auto start changes.
    void lifecycleChanged(Lifecycle lifecycle);
    void playerAttrChanged();
    void playerRecordChanged();
    void audienceChanged();

private:
    void clock(int tick);
    void scheduleTick();
    void announceLifecycle();
    void notifyRoomInfoChange();
    void appendSystemText(const QString &text, std::optional<qint64> id = std::nullopt);
    void appendSystemHint(const QString &text);
    void leave(int reason, const std::optional<QString> &info, bool canReenter = false,
        const QString &title = QStringLiteral("已退出房间"));
    template<typename F> void forEachCallback(F &&call);
    PlayerAttr *attr(qint64 uid);
    PlayerRecord *recordFor(qint64 uid);
    void removeAttr(qint64 uid);
    void removeRecord(qint64 uid);
    void sortRecords();
    bool knows(qint64 uid) const;
    // The seats the room has: its record's maximum, never above the largest room.
    qint64 seatLimit() const;
    QString localHm(qint64 seconds) const;
    QString autoRepeatNotice() const;

    void onError(const racepb::Error &message);
    void onSyncGame(const racepb::SyncGame &message);
    void onJoin(const racepb::EventJoin &message);
    void onReconnect(const racepb::EventReconnect &message);
    void onProfile(const racepb::EventProfile &message);
    void onRoom(const racepb::EventRoom &message);
    void onAutoStart(const racepb::EventAutoStart &message);
    void onAutoStartFail(const racepb::EventAutoStartFail &message);
    void onCondition(const racepb::EventCondition &message);
    void onPrepare(const racepb::EventPrepare &message);
    void onRemind();
    void onOwner(const racepb::EventOwner &message);
    void onLeave(const racepb::EventLeave &message);
    void onAsPlayer(const racepb::EventAsPlayer &message);
    void onClearing(const racepb::EventClearing &message);
    void onRecordWord(const racepb::RecordWord &message);
    void onStart();
    void onFinish();
    void afterFinish(const racepb::End &end);
    void onNewGame();
    void onNextGame();

    std::function<void()> _roomUpdate;
    std::function<void(int)> _roomLeave;
    PlayerCenter &_players;
    SpellingInRoomDto &_record;
    qint64 _uid;
    QString _ownDeviceId;
    std::function<void(const QString &)> _log;
    Env _env;
    std::unique_ptr<Op> _op;
    std::unique_ptr<Chatter> _chatter;
    std::unique_ptr<Recorder> _recorder;
    std::shared_ptr<RoomSubscriber> _roomSub;
    std::shared_ptr<PlayerSubscriber> _playerSub;
    Lifecycle _lifecycle = Lifecycle::initial;
    qint64 _owner = 0;
    std::vector<PlayerAttr> _attrs;
    std::vector<PlayerRecord> _records;
    std::vector<qint64> _audiences;
    std::unique_ptr<SpellingRule> _rule;
    qint64 _buildTime = 0;
    qint64 _prepareTimeout = 0;
    // Sets the automatic start and the room record's copy; true when the record changed.
    bool setAutoStart(std::optional<qint64> time, bool repeat);
    std::optional<qint64> _autoStartTime = 0;
    bool _autoStartRepeat = false;
    bool _chatDisabled = false;
    qint64 _startTime = 0;
    int _countdown = -1;
    std::vector<SpellingCallback *> _callbacks;
    std::optional<quint64> _timer;
    int _tick = 0;
    bool _left = false;
};
