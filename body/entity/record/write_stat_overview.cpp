/*
 * Folds day records one at a time into running maxima, sums and the earliest and latest time of
 * day seen, and renders the result as text. Nothing checks for a day already added, so each day
 * must be passed in once. The book count is only printed here; adding days leaves it alone.
 */
#include "entity/record/write_stat_overview.h"

#include "entity/record/record_text.h"

namespace {

// Milliseconds since the last UTC midnight before the instant.
qint64 inDayMillis(const QDateTime &time)
{
    constexpr qint64 dayMs = 86'400'000;
    // The remainder keeps the sign of the instant, so times before 1970 need a shift: -1 ms
    // becomes 86399999, the last millisecond of its day.
    const qint64 ms = time.toMSecsSinceEpoch() % dayMs;
    return ms < 0 ? ms + dayMs : ms;
}

} // namespace

void WriteStatOverview::appendDay(const WriteStatDay &day)
{
    maxWord = std::max(maxWord, day.word);
    maxTime = std::max(maxTime, day.time);
    // A day with more deleted than written counts as 0: days of 500 and -200 words total 500.
    totalWord += std::max<qint64>(day.word, 0);
    totalTime += day.time;
    totalLazy += day.lazy;
    totalLazyTime += day.lazyDuration;
    // The time of day is compared, not the date, so 08:00 on a later day replaces 09:00 on an
    // earlier one. On a tie the stored value stays.
    if (day.beginTime && (!beginTime || inDayMillis(*day.beginTime) < inDayMillis(*beginTime)))
        beginTime = day.beginTime;
    if (day.finishTime && (!finishTime || inDayMillis(*day.finishTime) > inDayMillis(*finishTime)))
        finishTime = day.finishTime;
    frequents.addAll(day.frequents);
    ++dayCount;
}

QString WriteStatOverview::toString() const
{
    return QStringLiteral(
        "WriteStatOverview{maxWord: %1, maxTime: %2, totalWord: %3, totalTime: %4, totalLazy: %5, "
        "totalLazyTime: %6, beginTime: %7, finishTime: %8, frequents: %9, dayCount: %10, "
        "bookCount: %11}")
        .arg(maxWord)
        .arg(maxTime)
        .arg(totalWord)
        .arg(totalTime)
        .arg(totalLazy)
        .arg(totalLazyTime)
        .arg(recordTimeText(beginTime), recordTimeText(finishTime), frequents.toString())
        .arg(dayCount)
        .arg(bookCount);
}
