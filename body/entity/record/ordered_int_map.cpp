/*
 * Stores the pairs in a list and finds keys by a linear search, which keeps insertion order.
 * Writes go through set, so a key occurs once.
 */
#include "entity/record/ordered_int_map.h"

#include <QStringList>

OrderedIntMap::OrderedIntMap(std::initializer_list<Entry> entries)
{
    for (const auto &e : entries)
        set(e.first, e.second);
}

qint64 OrderedIntMap::value(qint64 key, qint64 fallback) const
{
    for (const auto &e : _entries) {
        if (e.first == key)
            return e.second;
    }
    return fallback;
}

bool OrderedIntMap::contains(qint64 key) const
{
    for (const auto &e : _entries) {
        if (e.first == key)
            return true;
    }
    return false;
}

void OrderedIntMap::set(qint64 key, qint64 value)
{
    for (auto &e : _entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    // Only a new key is appended; an existing one keeps its place when its value changes.
    _entries.append({key, value});
}

void OrderedIntMap::add(qint64 key, qint64 delta)
{
    set(key, value(key) + delta);
}

// Adding {10: 30, 9: 5} to {9: 120} gives {9: 125, 10: 30}.
void OrderedIntMap::addAll(const OrderedIntMap &other)
{
    for (const auto &e : other._entries)
        add(e.first, e.second);
}

QString OrderedIntMap::toString() const
{
    QStringList parts;
    for (const auto &e : _entries)
        parts << QStringLiteral("%1: %2").arg(e.first).arg(e.second);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
