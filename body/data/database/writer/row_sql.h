#pragma once

#include "data/database/writer/writer_schema.h"
#include "module/sync/document/column_map.h"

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
        const QStringList *checked = nullptr;
        for (const ColumnMap &map : maps) {
            if (checked && *checked == map.keys())
                continue;
            WriterSchema::checkColumns(table, map.keys());
            checked = &map.keys();
        }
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
};
