#pragma once

#include "data/database/writer/writer_schema.h"
#include "entity/sync/document/column_map.h"

#include <QString>
#include <QStringList>

#include <functional>

// The statement text of a row written from a column map. The rows of one batch mostly share their
// columns: the text is built again only when a row's columns differ from the last row's.
class RowSql
{
public:
    explicit RowSql(std::function<QString(const QStringList &keys)> build)
        : _build(std::move(build))
    { }

    // Checks every row's columns against the table; each run of equal column lists once.
    static void checkColumns(const QString &table, const QList<ColumnMap> &maps)
    {
        const QStringList *last = nullptr;
        for (const ColumnMap &map : maps) {
            if (last && *last == map.keys())
                continue;
            WriterSchema::checkColumns(table, map.keys());
            last = &map.keys();
        }
    }

    // Checks a row's columns against the table, unless the last row checked had the same columns.
    void check(const QString &table, const ColumnMap &map)
    {
        if (_checked && _checkedKeys == map.keys())
            return;
        WriterSchema::checkColumns(table, map.keys());
        _checkedKeys = map.keys();
        _checked = true;
    }

    // "<update> SET <column> = ?<n>, ... WHERE `id` = ?<n of id>": every value of the map bound at its
    // position; the id is only the key. Setting the id too, even to its own value, makes SQLite
    // delete and insert the row again with every index entry. Empty when the map holds no other
    // column.
    static QString updateById(const QString &update, const QStringList &keys)
    {
        QStringList sets;
        qsizetype id = -1;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys[i] == QLatin1String("id"))
                id = i;
            else
                sets << QStringLiteral("%1 = ?%2").arg(WriterSchema::quote(keys[i])).arg(i + 1);
        }
        if (sets.isEmpty() || id < 0)
            return {};
        return QStringLiteral("%1 SET %2 WHERE `id` = ?%3")
            .arg(update, sets.join(QStringLiteral(", ")))
            .arg(id + 1);
    }

    const QString &of(const ColumnMap &map)
    {
        if (!_built || _keys != map.keys()) {
            _keys = map.keys();
            _sql = _build(_keys);
            _built = true;
        }
        return _sql;
    }

private:
    std::function<QString(const QStringList &keys)> _build;
    QStringList _keys;
    QString _sql;
    bool _built = false;
    QStringList _checkedKeys;
    bool _checked = false;
};
