/*
 * Holds one table that ties each interval value to its stored name, its length in milliseconds and
 * its label. The functions are lookups in that table by value or by name, and choices() lists its
 * rows.
 */
#include "module/write/snapshot/auto_snapshot.h"

#include <array>

namespace auto_snapshot {

namespace {

struct Row
{
    AutoSnapshot value;
    const char *name;
    std::int64_t duration;
    const char *label;
};

// The order matters: never stays first because rowOf() falls back on the front row, and choices()
// keeps the order of the table. Ten minutes is 10 * 60 * 1000 = 600000.
constexpr std::array<Row, 7> rows = {{
    {AutoSnapshot::never, "never", 0, ""},
    {AutoSnapshot::minutes_10, "minutes_10", 600000, "10分钟"},
    {AutoSnapshot::minutes_15, "minutes_15", 900000, "15分钟"},
    {AutoSnapshot::minutes_30, "minutes_30", 1800000, "30分钟"},
    {AutoSnapshot::hours_1, "hours_1", 3600000, "1小时"},
    {AutoSnapshot::hours_3, "hours_3", 10800000, "3小时"},
    {AutoSnapshot::hours_6, "hours_6", 21600000, "6小时"},
}};

const Row &rowOf(AutoSnapshot value)
{
    for (const Row &row : rows) {
        if (row.value == value)
            return row;
    }
    return rows.front();
}

} // namespace

QString name(AutoSnapshot value)
{
    return QString::fromLatin1(rowOf(value).name);
}

AutoSnapshot fromName(const QString &name)
{
    for (const Row &row : rows) {
        if (name == QLatin1String(row.name))
            return row.value;
    }
    return AutoSnapshot::never;
}

std::int64_t durationMs(AutoSnapshot value)
{
    return rowOf(value).duration;
}

QString label(AutoSnapshot value)
{
    // The labels hold Chinese text, hence UTF-8 here where name() reads Latin-1.
    return QString::fromUtf8(rowOf(value).label);
}

QList<AutoSnapshot> choices()
{
    QList<AutoSnapshot> values;
    for (const Row &row : rows) {
        if (row.value != AutoSnapshot::never)
            values.append(row.value);
    }
    return values;
}

} // namespace auto_snapshot
