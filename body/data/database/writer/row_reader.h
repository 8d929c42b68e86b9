#pragma once

#include "data/database/sqlite/sqlite_statement.h"

#include <QString>

#include <cstdint>
#include <optional>

// Typed column reads that refuse a value of the wrong type instead of converting it.
class RowReader
{
public:
    explicit RowReader(const SqliteStatement &statement)
        : _statement(statement)
    { }

    std::int64_t integer(int column, const char *name) const;
    std::optional<std::int64_t> optionalInteger(int column, const char *name) const;
    QString text(int column, const char *name) const;
    // The same as stored (UTF-8), valid until the statement steps on.
    QByteArrayView utf8(int column, const char *name) const;

private:
    [[noreturn]] void typeError(int column, const char *name, const char *expected) const;

    const SqliteStatement &_statement;
};
