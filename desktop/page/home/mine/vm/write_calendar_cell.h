#pragma once

#include <QDate>
#include <QString>

// One cell of the statistics calendar: a day of the grid (weeks from Monday to Sunday that cover the
// shown month) and how it is marked.
struct WriteCalendarCell
{
    enum class Mark {
        // A day of a neighbouring month: the grey number only.
        outside,
        // A day of the shown month after the current moment: no background, faded number.
        future,
        // A past day (or today) with words: the primary colour.
        written,
        // A past day (or today) without words: the error colour.
        idle,
    };

    QDate date;
    Mark mark = Mark::outside;
    bool today = false;
    // "今" for today, else the day of the month.
    QString number;
    // The day's words under the cell: always for today, empty for future days, else the number.
    QString words;

    bool operator==(const WriteCalendarCell &) const = default;
};
