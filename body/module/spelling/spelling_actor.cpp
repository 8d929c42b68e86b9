/*
 * Puts the room's game behind role classes: reads pass straight to the SpellingGame, and
 * operations go on to its Op after the checks of the role. A failed check throws before Op is
 * reached, and a failed send throws from Op itself. The classes keep no state besides the
 * reference to the game, so each call sees the game as it is then, and the game must outlive them.
 */
#include "module/spelling/spelling_actor.h"

#include "module/spelling/op.h"
#include "module/spelling/spelling_game.h"
#include "util/app_exception.h"

#include <algorithm>

SpellingActor::SpellingActor(SpellingGame &game)
    : _game(game)
{ }

qint64 SpellingActor::uid() const
{
    return _game.uid();
}

void SpellingActor::leave()
{
    _game.op().leave();
}

bool SpellingActor::checkOwner(qint64 uid) const
{
    return uid == _game.owner();
}

std::vector<PlayerAttr> SpellingActor::getPlayingSeats() const
{
    return _game.playerAttrs();
}

int SpellingActor::playerPrepareCount() const
{
    return _game.playerPrepareCount();
}

int SpellingActor::playerCount() const
{
    return int(_game.playerAttrs().size());
}

int SpellingActor::playerWaiverCount() const
{
    const auto &attrs = _game.playerAttrs();
    // A player who left during the race keeps the seat with `left` set, so this count is a part of
    // playerCount.
    return int(std::count_if(attrs.begin(), attrs.end(), [](const PlayerAttr &a) { return a.left; }));
}

Lifecycle SpellingActor::lifecycle() const
{
    return _game.lifecycle();
}

const SpellingCondition &SpellingActor::condition() const
{
    return _game.rule().condition();
}

qint64 SpellingActor::startAt() const
{
    return _game.startTime();
}

std::vector<PlayerRecord> SpellingActor::getRecords() const
{
    if (_game.lifecycle() != Lifecycle::running && _game.lifecycle() != Lifecycle::finish)
        throw AppException(QStringLiteral("拼字未开始，不能获取战绩数据"));
    return _game.playerRecords();
}

int SpellingActorGamer::rank() const
{
    // 1 for the first record, -1 while the user has none.
    return _game.getPlayerRank(_game.uid());
}

void SpellingActorGamer::waive()
{
    if (_game.lifecycle() != Lifecycle::running)
        throw AppException(QStringLiteral("非生命周期允许的操作"));
    // Waiving sends the same message as leaving; other players' games mark the record as waived
    // because the race is running.
    leave();
}

const PlayerAttr *SpellingActorPlayer::selfAttr() const
{
    return _game.selfAttr();
}

bool SpellingActorPlayer::isPrepare() const
{
    const PlayerAttr *own = _game.selfAttr();
    return own && own->prepared;
}

void SpellingActorPlayer::prepare(bool action)
{
    _game.op().prepare(action);
}

bool SpellingActorPlayer::canRemind() const
{
    // isAllPrepare is also true for an empty room, and a lone player has nobody to remind, hence
    // the size check.
    return _game.lifecycle() == Lifecycle::prepare && _game.playerAttrs().size() > 1 && _game.isAllPrepare();
}

void SpellingActorPlayer::remind()
{
    _game.op().remind();
}

void SpellingActorOwner::changeRoomInfo(
    std::optional<QString> intro, std::optional<QString> name, std::optional<QString> password)
{
    const auto sixDigits = [](const QString &text) {
        // Compares with the ASCII digits: QChar::isDigit would also take the digits of other
        // scripts.
        return text.size() == 6
            && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // An empty password passes, as it takes the lock off the room; an absent one leaves the
    // password alone.
    if (password && !password->isEmpty() && !sixDigits(*password))
        throw AppException(QStringLiteral("房间密码只能为空串或6位数字"));
    // Op takes the name before the intro, the reverse of this method. Both have the same type, so
    // a swap would compile unnoticed.
    if (intro || name || password)
        _game.op().changeRoomInfo(std::move(name), std::move(intro), std::move(password));
}

void SpellingActorOwner::changeTiming(std::optional<bool> repeat, std::optional<int> timing)
{
    // 0 passes, 1 to 4 and negative values throw, 5 passes.
    if (timing && *timing != 0 && *timing < 5)
        throw AppException(QStringLiteral("自动开赛定时只能为0或者至少为5的整数"));
    if (repeat || timing)
        _game.op().changeTiming(repeat, timing);
}

void SpellingActorOwner::changeCondition(const SpellingCondition &condition)
{
    if (condition.kind() != _game.rule().play())
        throw AppException(QStringLiteral("拼字条件不匹配"));
    // Only the number travels, without its kind, so the kind must match the room's rule first.
    _game.op().changeCondition(QString::number(condition.number()));
}

void SpellingActorOwner::transferOwner(qint64 uid)
{
    _game.op().transferOwner(uid);
}

void SpellingActorOwner::kick(qint64 uid)
{
    _game.op().kick(uid);
}

void SpellingActorOwner::start()
{
    _game.op().start();
}
