#pragma once

#include "entity/record/ordered_int_map.h"

#include <QList>
#include <QString>

// The author's preferred times of day, from the typing counts per hour.
struct WriteRangeStat
{
    // The counts of the hours 0 to 23.
    QList<qint64> hours;
    // The preferred periods in the order of the day: 0 凌晨 (0–5), 1 早晨 (6–7), 2 上午 (8–11),
    // 3 中午 (12–13), 4 下午 (14–17), 5 晚上 (18–20), 6 深夜 (21–23).
    QList<int> periods;

    // Periods whose total is at most the median of the periods' totals are dropped in the order of
    // the day, as long as more than one is left.
    static WriteRangeStat analyse(const OrderedIntMap &frequents);
    // "偏好" + the names joined with "、" + "进行码字".
    QString preference() const;
    // Fails with "未知" outside 0 to 6.
    static QString periodName(int period);
    static int periodOf(int hour);
};
