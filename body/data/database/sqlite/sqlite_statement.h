#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Parameters are bound by 1-based index or by name (":name", "@name",
// "$name", "?NNN"); columns are read by 0-based index. Moves, never copies.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return _stmt != nullptr; }
    QString sql() const;
    int parameterCount() const;
    int parameterIndex(const QString &name) const;

    SqliteStatement &bindNull(int index);
    SqliteStatement &bind(int index, std::nullptr_t) { return bindNull(index); }
    SqliteStatement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    SqliteStatement &bind(int index, std::int64_t value);
    SqliteStatement &bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bind(int index, const QString &value);
    SqliteStatement &bind(int index, const char *utf8) { return bind(index, QString::fromUtf8(utf8)); }
    SqliteStatement &bind(int index, const QByteArray &blob);
    // A pointer that SQL sees as NULL and only functions asking for `type` read (it is not copied:
    // it must outlive the statement's run).
    SqliteStatement &bindPointer(int index, void *pointer, const char *type);
    // Invalid (null), bool, integer, floating, string and byte-array variants; anything else is an
    // error. A null QString binds the empty text: only an invalid variant or bindNull() binds NULL.
    SqliteStatement &bind(int index, const QVariant &value);
    template<typename T> SqliteStatement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }
    template<typename T> SqliteStatement &bind(const QString &name, const T &value)
    {
        return bind(requireParameter(name), value);
    }
    SqliteStatement &bindNull(const QString &name) { return bindNull(requireParameter(name)); }

    // Advances one row: true while a row is available, false once done.
    bool step();
    // Runs to completion, ignoring any rows.
    void exec();
    // Ready to run again with the same bindings (clearBindings() forgets them).
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString &name) const;
    // One of SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL.
    int columnType(int column) const;
    bool isNull(int column) const;
    std::int64_t columnInt64(int column) const;
    int columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The text as stored (UTF-8), without a copy: valid until the next step or reset.
    QByteArrayView columnUtf8(int column) const;
    QByteArray columnBlob(int column) const;
    std::optional<std::int64_t> columnOptionalInt64(int column) const;
    std::optional<QString> columnOptionalText(int column) const;
    QVariant columnValue(int column) const;

private:
    int requireParameter(const QString &name) const;
    void check(int rc, const char *what) const;

    sqlite3 *_db = nullptr;
    sqlite3_stmt *_stmt = nullptr;
};
