#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The columns of one row to write: keys in insertion order, each key once. A row has a dozen columns
// or so: the keys are searched in order, without hashing.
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
        const qsizetype at = _keys.indexOf(key);
        if (at < 0) {
            _keys.append(key);
            _values.append(value);
        } else {
            _values[at] = value;
        }
    }
    void remove(const QString &key)
    {
        const qsizetype at = _keys.indexOf(key);
        if (at < 0)
            return;
        _keys.removeAt(at);
        _values.removeAt(at);
    }
    bool contains(const QString &key) const { return _keys.contains(key); }
    QVariant value(const QString &key) const
    {
        const qsizetype at = _keys.indexOf(key);
        return at < 0 ? QVariant() : _values.at(at);
    }
    // The value of the i-th key.
    const QVariant &valueAt(qsizetype i) const { return _values.at(i); }
    const QStringList &keys() const { return _keys; }
    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }

    bool operator==(const ColumnMap &other) const { return _keys == other._keys && _values == other._values; }

    // A row of the given keys (each once) and their values, in the same order. Rows made with one
    // key list share it.
    static ColumnMap ofColumns(QStringList keys, QList<QVariant> values)
    {
        ColumnMap map;
        map._keys = std::move(keys);
        map._values = std::move(values);
        return map;
    }

private:
    QStringList _keys;
    QList<QVariant> _values;
};
