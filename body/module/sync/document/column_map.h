/*
 * Keeps a key list for order beside a hash for lookup; insert and remove change both together, so
 * they hold the same keys.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The columns of one row to write: keys in insertion order, each key once.
class ColumnMap
{
public:
    ColumnMap() = default;
    ColumnMap(std::initializer_list<std::pair<QString, QVariant>> values)
    {
        for (const auto &[key, value] : values)
            insert(key, value);
    }

    void insert(const QString &key, const QVariant &value)
    {
        // A repeated key keeps its first position but takes the new value: a=1, b=2, a=3 leaves a,
        // b with a=3.
        if (!_values.contains(key))
            _keys.append(key);
        _values.insert(key, value);
    }
    void remove(const QString &key)
    {
        if (_values.remove(key))
            _keys.removeOne(key);
    }
    bool contains(const QString &key) const { return _values.contains(key); }
    // An absent key gives an invalid QVariant; contains tells it from a stored one.
    QVariant value(const QString &key) const { return _values.value(key); }
    const QStringList &keys() const { return _keys; }
    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }

    // Order counts: a, b differs from b, a even with equal values.
    bool operator==(const ColumnMap &other) const { return _keys == other._keys && _values == other._values; }

private:
    QStringList _keys;
    QHash<QString, QVariant> _values;
};
