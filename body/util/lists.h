#pragma once

#include <QList>

// List helpers with fixed limits.
class Lists
{
public:
    // SQLite takes at most 999 values in one statement.
    static constexpr qsizetype sqlCapacity = 999;

    // Consecutive slices of at most `capacity` elements in order; the empty list gives one empty
    // slice.
    template<typename T>
    static QList<QList<T>> splitListByCapacity(const QList<T> &list, qsizetype capacity = sqlCapacity)
    {
        QList<QList<T>> slices;
        for (qsizetype start = 0; start < list.size(); start += capacity)
            slices.append(list.mid(start, capacity));
        if (slices.isEmpty())
            slices.append(QList<T>());
        return slices;
    }
};
