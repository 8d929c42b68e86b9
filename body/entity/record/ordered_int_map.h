#pragma once

#include <QList>
#include <QPair>
#include <QString>

// An integer-to-integer map that keeps its keys in insertion order, as the statistics records need
// (the report text lists the hour buckets in the order they were first counted).
class OrderedIntMap
{
public:
    using Entry = QPair<qint64, qint64>;

    OrderedIntMap() = default;
    OrderedIntMap(std::initializer_list<Entry> entries);

    qint64 value(qint64 key, qint64 fallback = 0) const;
    bool contains(qint64 key) const;
    void set(qint64 key, qint64 value);
    // Adds delta to the value under key (a missing key counts as 0).
    void add(qint64 key, qint64 delta);
    // Adds every entry of other into this map.
    void addAll(const OrderedIntMap &other);

    const QList<Entry> &entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    // "{9: 120, 10: 30}"
    QString toString() const;

    bool operator==(const OrderedIntMap &other) const = default;

private:
    QList<Entry> _entries;
};
