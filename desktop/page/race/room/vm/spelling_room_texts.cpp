/*
 * Builds the Chinese texts and rank tones of the race views from plain values, keeping no state.
 * The callers pass in lifecycle, counts and places, and the order of the tests decides which text
 * wins when several conditions hold.
 */
#include "desktop/page/race/room/vm/spelling_room_texts.h"

#include "module/spelling/spelling_rule.h"

QString SpellingRoomTexts::seatHeader(int seated, qint64 max)
{
    return QStringLiteral("房内人数：%1/%2").arg(seated).arg(max);
}

// A watcher gets the same line in every lifecycle. While preparing, too few players is reported
// before missing preparation: 1 seated gives the shortage, 3 seated with 1 prepared gives 2
// unprepared. After that a countdown hides the rank.
QString SpellingRoomTexts::seatTips(
    Role role, Lifecycle lifecycle, int seated, int prepared, int countdown, int rank)
{
    if (role == Role::audience)
        return QStringLiteral("观战中");
    if (lifecycle == Lifecycle::prepare) {
        if (seated < 2)
            return QStringLiteral("人数不足，无法开赛");
        if (prepared < seated)
            return QStringLiteral("当前有%1人未准备，无法开赛").arg(seated - prepared);
        return QStringLiteral("所有人均已准备，可以开赛");
    }
    // Zero still counts as counting down; a negative value means no countdown.
    if (countdown >= 0)
        return QStringLiteral("即将开始");
    return rankLine(rank);
}

QString SpellingRoomTexts::rankLine(int rank)
{
    return QStringLiteral("当前排名：第%1名").arg(rank);
}

QString SpellingRoomTexts::remainingPlayers(int players, int waived)
{
    return QStringLiteral("剩余参赛：%1/%2").arg(players - waived).arg(players);
}

QString SpellingRoomTexts::floatLine(
    bool connected, Lifecycle lifecycle, int countdown, int prepared, int seated)
{
    // A lost connection hides the other states, whose numbers may be stale.
    if (!connected)
        return QStringLiteral("拼字连接已断开");
    if (lifecycle == Lifecycle::prepare)
        return QStringLiteral("拼字中 · 准备: %1/%2").arg(prepared).arg(seated);
    // A running race whose countdown is negative falls through to the empty text.
    if (lifecycle == Lifecycle::running && countdown >= 0)
        return QStringLiteral("拼字即将开始");
    return {};
}

QString SpellingRoomTexts::rankLabel(int rank, bool waived)
{
    return waived ? QStringLiteral("弃") : QString::number(rank);
}

SpellingRoomTexts::RankTone SpellingRoomTexts::rankTone(int count, int rank, bool waived)
{
    if (waived)
        return RankTone::waived;
    // First place is highlighted at any count, second and third only in lists of more than five.
    // Rank 3 of 6 is highlighted, rank 2 of 5 is normal.
    if (rank == 1 || (count > 5 && rank <= 3))
        return RankTone::highlight;
    return RankTone::normal;
}

QString SpellingRoomTexts::finishTitle(bool victory)
{
    return victory ? QStringLiteral("恭喜您获得胜利！") : QStringLiteral("恭喜您完成拼字！");
}

QString SpellingRoomTexts::finishContent(const SpellingEndingRank &rank)
{
    QString reward;
    // The sign picks the wording and the loss is negated for display: 20 reads as a reward of 20,
    // -20 as a deduction of 20, and 0 says that there is no reward.
    if (rank.lingChange >= 1)
        reward = QStringLiteral("奖励 %1灵石").arg(rank.lingChange);
    else if (rank.lingChange < 0)
        reward = QStringLiteral("扣除 %1灵石").arg(-rank.lingChange);
    else
        reward = QStringLiteral("未获得奖励");
    return QStringLiteral("您本轮码字%1字，排名第%2名，").arg(rank.words).arg(rank.place) + reward;
}

QString SpellingRoomTexts::reportInfo(const SpellingCondition &condition, const SpellingEnding &ending)
{
    return QStringLiteral("本轮拼字目标") + condition.displayString() + QStringLiteral("，共用时")
        + ending.displayTotalTime();
}

QString SpellingRoomTexts::lingChange(qint64 change)
{
    if (change > 0)
        return QStringLiteral("+%1灵石").arg(change);
    // The number brings its own minus sign, so -30 gives "-30灵石"; only a gain needs a sign added.
    if (change < 0)
        return QStringLiteral("%1灵石").arg(change);
    return {};
}

QString SpellingRoomTexts::words(qint64 words)
{
    return QString::number(words) + QStringLiteral("字");
}
