#pragma once

#include "module/spelling/spelling_rank.h"
#include "module/spelling/spelling_rule.h"
#include "module/spelling/spelling_types.h"

#include <optional>
#include <vector>

class SpellingGame;

// What the pages may do in a room, by the user's role; each check runs before anything is sent.
class SpellingActor
{
public:
    explicit SpellingActor(SpellingGame &game);
    virtual ~SpellingActor() = default;

    qint64 uid() const;
    void leave();
    bool checkOwner(qint64 uid) const;
    // The players in the room's order.
    std::vector<PlayerAttr> getPlayingSeats() const;
    int playerPrepareCount() const;
    int playerCount() const;
    int playerWaiverCount() const;
    Lifecycle lifecycle() const;
    const SpellingCondition &condition() const;
    qint64 startAt() const;
    // The ranked records while running or finished; else "拼字未开始，不能获取战绩数据".
    std::vector<PlayerRecord> getRecords() const;

protected:
    SpellingGame &_game;
};

class SpellingActorAudience : public SpellingActor
{
public:
    using SpellingActor::SpellingActor;
};

// A seated role.
class SpellingActorGamer : public SpellingActor
{
public:
    using SpellingActor::SpellingActor;

    int rank() const;
    // Only while running, else "非生命周期允许的操作".
    void waive();
};

class SpellingActorPlayer : public SpellingActorGamer
{
public:
    using SpellingActorGamer::SpellingActorGamer;

    const PlayerAttr *selfAttr() const;
    bool isPrepare() const;
    void prepare(bool action);
    // While preparing, with more than one player, all prepared.
    bool canRemind() const;
    void remind();
};

class SpellingActorOwner : public SpellingActorGamer
{
public:
    using SpellingActorGamer::SpellingActorGamer;

    // A password is "" or 6 digits: "房间密码只能为空串或6位数字".
    void changeRoomInfo(
        std::optional<QString> intro, std::optional<QString> name, std::optional<QString> password);
    // Timing 0 (off) or at least 5 minutes: "自动开赛定时只能为0或者至少为5的整数".
    void changeTiming(std::optional<bool> repeat, std::optional<int> timing);
    // Of the current kind, else "拼字条件不匹配".
    void changeCondition(const SpellingCondition &condition);
    void transferOwner(qint64 uid);
    void kick(qint64 uid);
    void start();
};
