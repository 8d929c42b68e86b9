/*
 * Builds one day's writing statistics from an analysed record, merges the records of several
 * devices and turns the result into a report or log text. Merging sums the counters and widens the
 * time span, with an absent time never replacing a present one. The report writes times as whole
 * seconds, the log text as readable dates.
 */
#include "entity/record/write_stat_day.h"

#include "entity/record/record_text.h"

namespace {

// Takes the other time when it is earlier or when there is none yet; an absent other time changes
// nothing.
void takeEarlier(std::optional<QDateTime> &mine, const std::optional<QDateTime> &other)
{
    if (other && (!mine || *other < *mine))
        mine = other;
}

void takeLater(std::optional<QDateTime> &mine, const std::optional<QDateTime> &other)
{
    if (other && (!mine || *other > *mine))
        mine = other;
}

// An absent time becomes JSON null, so it cannot be confused with second 0.
nlohmann::ordered_json secondsOrNull(const std::optional<QDateTime> &time)
{
    if (!time)
        return nullptr;
    return recordSeconds(*time);
}

} // namespace

WriteStatDay WriteStatDay::noWrite(const QDateTime &day)
{
    // Only the day is set: the counters stay 0 and the four times absent.
    WriteStatDay stat;
    stat.day = day;
    return stat;
}

WriteStatDay WriteStatDay::fromWriteWordsInfo(const WriteWordsInfo &info)
{
    WriteStatDay stat;
    stat.day = QDateTime::fromSecsSinceEpoch(info.day, Qt::UTC);
    stat.word = info.words;
    stat.time = info.duration;
    stat.lazy = info.lazy;
    stat.lazyDuration = info.lazyDuration;
    stat.frequents = info.frequents;
    stat.enterTime = info.enterTime;
    stat.beginTime = info.beginTime;
    stat.finishTime = info.finishTime;
    stat.leaveTime = info.leaveTime;
    return stat;
}

// The day is neither compared nor changed, so the caller must pair records of the same day.
// Merging 08:00 to 09:00 with 07:30 to 08:30 gives 07:30 to 09:00. Merging the same record twice
// counts its words twice.
WriteStatDay &WriteStatDay::merge(const WriteStatDay &other)
{
    word += other.word;
    time += other.time;
    lazy += other.lazy;
    lazyDuration += other.lazyDuration;
    frequents.addAll(other.frequents);
    takeEarlier(enterTime, other.enterTime);
    takeEarlier(beginTime, other.beginTime);
    takeLater(finishTime, other.finishTime);
    takeLater(leaveTime, other.leaveTime);
    return *this;
}

nlohmann::ordered_json WriteStatDay::toMap() const
{
    QString buckets;
    for (const auto &e : frequents.entries())
        buckets += QStringLiteral("%1:%2 ").arg(e.first).arg(e.second);
    // Each bucket was written with a space after it, so {9: 120, 10: 30} ends up as "9:120 10:30";
    // without buckets the text stays empty.
    while (buckets.endsWith(QLatin1Char(' ')))
        buckets.chop(1);

    // The ordered JSON type keeps the keys in the order they are assigned here.
    nlohmann::ordered_json map;
    map["day"] = recordSeconds(day);
    map["words"] = word;
    map["duration"] = time;
    map["lazy"] = lazy;
    map["lazyDuration"] = lazyDuration;
    map["frequents"] = buckets.toStdString();
    map["enter"] = secondsOrNull(enterTime);
    map["begin"] = secondsOrNull(beginTime);
    map["finish"] = secondsOrNull(finishTime);
    map["leave"] = secondsOrNull(leaveTime);
    return map;
}

QString WriteStatDay::toString() const
{
    return QStringLiteral(
        "WriteStatDay{day: %1, word: %2, time: %3, lazy: %4, lazyDuration: %5, frequents: %6, "
        "enterTime: %7, beginTime: %8, finishTime: %9, leaveTime: %10}")
        .arg(recordTimeText(day))
        .arg(word)
        .arg(time)
        .arg(lazy)
        .arg(lazyDuration)
        .arg(frequents.toString(), recordTimeText(enterTime), recordTimeText(beginTime),
            recordTimeText(finishTime), recordTimeText(leaveTime));
}

bool WriteStatDay::operator==(const WriteStatDay &other) const
{
    // Lists the fields by hand, so a new field must be added here to take part in the comparison.
    // Buckets in a different order make two days unequal.
    return day == other.day && word == other.word && time == other.time && lazy == other.lazy
        && lazyDuration == other.lazyDuration && frequents == other.frequents && enterTime == other.enterTime
        && beginTime == other.beginTime && finishTime == other.finishTime && leaveTime == other.leaveTime;
}
