/*
 * Builds the exception's text from SQLite's message and an optional context, and sorts failures by
 * primary result code.
 */
#include "data/database/sqlite/sqlite_exception.h"

#include <sqlite3.h>

namespace {

QString composeMessage(const QString &sqliteMessage, const QString &context)
{
    QString text = QStringLiteral("数据库操作失败：") + sqliteMessage;
    if (!context.isEmpty())
        text += QStringLiteral("（") + context + QStringLiteral("）");
    return text;
}

} // namespace

// The base is initialized first, so composeMessage() reads both strings before they are moved into
// the members.
SqliteException::SqliteException(int code, int extendedCode, QString sqliteMessage, QString context)
    : AppException(composeMessage(sqliteMessage, context))
    , _code(code)
    , _extendedCode(extendedCode)
    , _sqliteMessage(std::move(sqliteMessage))
    , _context(std::move(context))
{ }

// Needs the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives 5, SQLITE_BUSY.
bool SqliteException::isBusy() const noexcept
{
    return _code == SQLITE_BUSY || _code == SQLITE_LOCKED;
}

bool SqliteException::isConstraint() const noexcept
{
    return _code == SQLITE_CONSTRAINT;
}

bool SqliteException::isDamage() const noexcept
{
    return _code == SQLITE_CORRUPT || _code == SQLITE_NOTADB;
}
