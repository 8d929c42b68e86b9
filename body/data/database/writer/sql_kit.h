#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Runs statements over id lists in IN lists of at most 999 bound values.
namespace sql_kit {

inline constexpr qsizetype maxInValues = 999;

// "?1,?2,…,?k" for an IN list of k values.
inline QString inPlaceholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 1; i <= count; ++i)
        marks << QStringLiteral("?%1").arg(i);
    return marks.join(QLatin1Char(','));
}

// Calls `query` once per consecutive sublist of at most 999 ids, one after another, and joins the
// results in sublist order. A failing call ends the whole run; earlier sublists keep their effect.
template<typename Result, typename Id>
QList<Result> sqlInSplit(const QList<Id> &ids, const std::function<QList<Result>(const QList<Id> &)> &query)
{
    if (ids.size() <= maxInValues)
        return query(ids);
    QList<Result> results;
    for (qsizetype start = 0; start < ids.size(); start += maxInValues)
        results.append(query(ids.mid(start, maxInValues)));
    return results;
}

template<typename Id>
void sqlInSplitNoReturn(const QList<Id> &ids, const std::function<void(const QList<Id> &)> &action)
{
    if (ids.size() <= maxInValues) {
        action(ids);
        return;
    }
    for (qsizetype start = 0; start < ids.size(); start += maxInValues)
        action(ids.mid(start, maxInValues));
}

} // namespace sql_kit
