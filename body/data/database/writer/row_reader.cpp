/*
 * Each read compares the column's stored type with the expected one before fetching the value,
 * because SQLite would otherwise convert silently, for example the text "abc" to the integer 0. A
 * mismatch ends in typeError, which throws, so the fetch after it runs only on a match.
 */
#include "data/database/writer/row_reader.h"

#include "util/app_exception.h"

#include <sqlite3.h>

void RowReader::typeError(int column, const char *name, const char *expected) const
{
    throw AppException(QStringLiteral("字段%1的值类型错误：需要%2")
                           .arg(QString::fromLatin1(name), QString::fromLatin1(expected)));
}

std::int64_t RowReader::integer(int column, const char *name) const
{
    if (_statement.columnType(column) != SQLITE_INTEGER)
        typeError(column, name, "integer");
    return _statement.columnInt64(column);
}

std::optional<std::int64_t> RowReader::optionalInteger(int column, const char *name) const
{
    const int type = _statement.columnType(column);
    // Null is accepted only here; the other reads treat it as a wrong type.
    if (type == SQLITE_NULL)
        return std::nullopt;
    if (type != SQLITE_INTEGER)
        typeError(column, name, "integer");
    return _statement.columnInt64(column);
}

QString RowReader::text(int column, const char *name) const
{
    if (_statement.columnType(column) != SQLITE_TEXT)
        typeError(column, name, "text");
    return _statement.columnText(column);
}

QByteArrayView RowReader::utf8(int column, const char *name) const
{
    if (_statement.columnType(column) != SQLITE_TEXT)
        typeError(column, name, "text");
    return _statement.columnUtf8(column);
}
