/*
 * Condenses typing counts per hour into the periods in which the author writes most. analyse()
 * sums the hours into periods and drops the weaker ones by their median; preference() words what
 * is left.
 */
#include "module/write/write_range_stat.h"

#include "util/app_exception.h"

#include <QStringList>

#include <algorithm>

// Each test relies on the ones before it, so the limits must stay ascending.
int WriteRangeStat::periodOf(int hour)
{
    if (hour <= 5)
        return 0;
    if (hour <= 7)
        return 1;
    if (hour <= 11)
        return 2;
    if (hour <= 13)
        return 3;
    if (hour <= 17)
        return 4;
    if (hour <= 20)
        return 5;
    return 6;
}

QString WriteRangeStat::periodName(int period)
{
    static const QStringList names {QStringLiteral("凌晨"), QStringLiteral("早晨"), QStringLiteral("上午"),
        QStringLiteral("中午"), QStringLiteral("下午"), QStringLiteral("晚上"), QStringLiteral("深夜")};
    if (period < 0 || period >= names.size())
        throw AppException(QStringLiteral("未知"));
    return names[period];
}

WriteRangeStat WriteRangeStat::analyse(const OrderedIntMap &frequents)
{
    WriteRangeStat stat;
    for (int hour = 0; hour < 24; ++hour)
        stat.hours << frequents.value(hour, 0);
    struct Total
    {
        int period;
        qint64 count;
    };
    QList<Total> totals;
    for (int hour = 0; hour < 24; ++hour) {
        // An hour recorded with a count of 0 still opens its period and so takes part in the
        // median; an absent hour does not.
        if (!frequents.contains(hour))
            continue;
        const int period = periodOf(hour);
        // Hours rise and periods never fall with them, so comparing with the last total is enough
        // to keep one entry per period.
        if (totals.isEmpty() || totals.last().period != period)
            totals.append({period, 0});
        totals.last().count += stat.hours[hour];
    }
    if (totals.isEmpty())
        return stat;
    QList<qint64> sorted;
    for (const Total &t : totals)
        sorted << t.count;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    const double median
        = n % 2 ? double(sorted[n / 2]) : (double(sorted[n / 2 - 1]) + double(sorted[n / 2])) / 2;
    QList<Total> kept = totals;
    // Totals 10, 30 and 20 have the median 20, so only the 30 stays. With two equal totals the
    // earlier period goes and the size check saves the later.
    for (const Total &t : totals) {
        if (kept.size() > 1 && double(t.count) <= median) {
            kept.erase(
                std::find_if(kept.begin(), kept.end(), [&](const Total &k) { return k.period == t.period; }));
        }
    }
    for (const Total &t : kept)
        stat.periods << t.period;
    return stat;
}

QString WriteRangeStat::preference() const
{
    QStringList names;
    for (const int period : periods)
        names << periodName(period);
    return QStringLiteral("偏好") + names.join(QStringLiteral("、")) + QStringLiteral("进行码字");
}
