/*
 * Builds display strings from a room's data, without state of its own; the half-join title reuses
 * the target text from conditionText().
 */
#include "desktop/page/race/hall/vm/spelling_hall_texts.h"

#include "module/spelling/spelling_rule.h"

#include <QDateTime>

namespace SpellingHallTexts {

QString conditionText(const SpellingRoomDto &room)
{
    return SpellingCondition::displayString(room.play, room.condition);
}

QString autoStartText(const SpellingRoomDto &room)
{
    if (!room.autoStart)
        return {};
    // The start is in epoch seconds and is formatted in the local time zone.
    const QString time = QDateTime::fromSecsSinceEpoch(*room.autoStart).toString(QStringLiteral("HH:mm"));
    // A missing repeat flag reads as a single start.
    return time + QLatin1Char(' ')
        + (room.repeat.value_or(false) ? QStringLiteral("循环") : QStringLiteral("自动"))
        + QStringLiteral("开赛");
}

QString halfJoinTitle(const SpellingRoomDto &room)
{
    return QStringLiteral("中途加入·目标 ") + conditionText(room);
}

QString halfJoinWarning()
{
    return QStringLiteral("当前房间正在拼字中，加入后想离开房间只能选择弃权，会受到惩罚，是否确认加入？");
}

} // namespace SpellingHallTexts
