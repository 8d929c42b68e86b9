/*
 * Wraps one prepared statement: it compiles SQL, binds values, steps through rows and converts
 * columns to Qt types. The usual round is bind, step until false, reset, then bind again; SQLite
 * refuses a bind on a statement that was stepped and not reset. Result codes from preparing,
 * binding and stepping end in fail(), which turns them into an SqliteException. The column readers
 * report no errors and are meaningful only while step() has a row.
 */
#include "data/database/sqlite/sqlite_statement.h"

#include "data/database/sqlite/sqlite_exception.h"
#include "util/utf8_text.h"

#include <sqlite3.h>
#include <utility>

namespace {

// Reads the connection's latest error, so it must be called before another call on that connection
// replaces it. rc & 0xff keeps the primary code; the extended one is passed beside it.
[[noreturn]] void fail(sqlite3 *db, int rc, const QString &context)
{
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    throw SqliteException(rc & 0xff, extended, QString::fromUtf8(message), context);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : _db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled, and what follows it is ignored. Text with
    // no statement, such as a lone comment, succeeds but leaves _stmt null, so isValid() is false.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run after a constructor throws, so cleaning up falls to this
        // branch. Finalizing null does nothing.
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
        fail(db, rc, sql);
    }
}

SqliteStatement::~SqliteStatement()
{
    if (_stmt)
        sqlite3_finalize(_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : _db(std::exchange(other._db, nullptr))
    , _stmt(std::exchange(other._stmt, nullptr))
{ }

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far would leak if its pointer were simply overwritten.
        if (_stmt)
            sqlite3_finalize(_stmt);
        _db = std::exchange(other._db, nullptr);
        _stmt = std::exchange(other._stmt, nullptr);
    }
    return *this;
}

QString SqliteStatement::sql() const
{
    return _stmt ? QString::fromUtf8(sqlite3_sql(_stmt)) : QString();
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(_stmt);
}

int SqliteStatement::parameterIndex(const QString &name) const
{
    return sqlite3_bind_parameter_index(_stmt, name.toUtf8().constData());
}

// SQLite numbers parameters from 1 and answers 0 for an unknown name. The name includes its
// prefix: ":id" is found, "id" is not.
int SqliteStatement::requireParameter(const QString &name) const
{
    const int index = parameterIndex(name);
    if (index == 0)
        throw SqliteException(SQLITE_RANGE, SQLITE_RANGE, QStringLiteral("unknown parameter ") + name, sql());
    return index;
}

// The context, with its copy of the SQL, is built only on failure, so a successful bind does not
// pay for it.
void SqliteStatement::check(int rc, const char *what) const
{
    if (rc != SQLITE_OK)
        fail(_db, rc, QString::fromLatin1(what) + QStringLiteral(": ") + sql());
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(_stmt, index), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(_stmt, index, value), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bindPointer(int index, void *pointer, const char *type)
{
    // No destructor is passed, so the pointee stays the caller's to free. SQLite keeps the type
    // pointer too, so it should be a string literal.
    check(sqlite3_bind_pointer(_stmt, index, pointer, type, nullptr), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(_stmt, index, value), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which is needed because utf8
    // dies with this call. The size counts bytes, not characters.
    check(sqlite3_bind_text64(
              _stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8),
        "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QByteArray &blob)
{
    // A null data pointer would bind NULL: an empty array is an empty blob.
    check(sqlite3_bind_blob64(_stmt, index, blob.isEmpty() ? "" : blob.constData(),
              sqlite3_uint64(blob.size()), SQLITE_TRANSIENT),
        "bind");
    return *this;
}

// Picks the overload by the variant's stored type, so the text "12" is bound as text, not as a
// number. A bool becomes 0 or 1.
SqliteStatement &SqliteStatement::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bind(index, static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QString:
        return bind(index, value.toString());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    default:
        throw SqliteException(SQLITE_MISMATCH, SQLITE_MISMATCH,
            QStringLiteral("cannot bind a value of type ") + QString::fromLatin1(value.typeName()), sql());
    }
}

// After false the caller must stop: a further step would run the statement again from its start.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run so that the statement can be bound and used again. rc was saved before,
    // and the reset keeps the run's error for fail() to read.
    sqlite3_reset(_stmt);
    fail(_db, rc, sql());
}

void SqliteStatement::exec()
{
    while (step()) { }
    // Without this a loop that binds and executes the same statement, as in a batch of inserts,
    // would fail at its second bind.
    sqlite3_reset(_stmt);
}

void SqliteStatement::reset()
{
    // The result is ignored because it only repeats an error of the last step, which step() has
    // already thrown.
    sqlite3_reset(_stmt);
}

void SqliteStatement::clearBindings()
{
    sqlite3_clear_bindings(_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(_stmt, column));
}

// Ignores case and returns the first match, or -1. For columns id, name, ID, asking for "ID" gives
// 0.
int SqliteStatement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Ask before reading the value in another type: once SQLite has converted a column, its reported
// type is undefined. The optional readers and columnValue() keep this order.
int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(_stmt, column);
}

bool SqliteStatement::isNull(int column) const
{
    return columnType(column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(_stmt, column);
}

// Keeps the low 32 bits of a larger integer: 4294967297 reads as 1. NULL reads as 0.
int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(_stmt, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(_stmt, column);
}

// NULL gives a null QString, while stored empty text takes the decoding path. The pointer is
// fetched before the size because reading as text may convert the value and change its length.
QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    if (!text)
        return {};
    return utf8_text::decode(QByteArrayView(text, sqlite3_column_bytes(_stmt, column)));
}

QByteArrayView SqliteStatement::columnUtf8(int column) const
{
    // The pointer first, then the size: the order SQLite documents.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(_stmt, column));
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    const void *data = sqlite3_column_blob(_stmt, column);
    const int size = sqlite3_column_bytes(_stmt, column);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so the type
    // decides: NULL gives a null array, an empty blob an empty array that is not null.
    if (!data)
        return isNull(column) ? QByteArray() : QByteArray("");
    return QByteArray(static_cast<const char *>(data), size);
}

std::optional<std::int64_t> SqliteStatement::columnOptionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return columnInt64(column);
}

std::optional<QString> SqliteStatement::columnOptionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return columnText(column);
}

// Follows the type stored in this row, not the column's declared type. NULL becomes an invalid
// variant, which bind() turns back into NULL, so a value read here can be bound again unchanged.
QVariant SqliteStatement::columnValue(int column) const
{
    switch (columnType(column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(columnInt64(column));
    case SQLITE_FLOAT:
        return columnDouble(column);
    case SQLITE_TEXT:
        return columnText(column);
    case SQLITE_BLOB:
        return columnBlob(column);
    default:
        return {};
    }
}
