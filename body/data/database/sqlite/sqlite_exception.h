#pragma once

#include "util/app_exception.h"

#include <QString>

// A failure reported by SQLite: the primary and extended result codes and SQLite's own message.
class SqliteException : public AppException
{
public:
    SqliteException(int code, int extendedCode, QString sqliteMessage, QString context = {});

    int code() const noexcept { return _code; }
    int extendedCode() const noexcept { return _extendedCode; }
    const QString &sqliteMessage() const noexcept { return _sqliteMessage; }
    const QString &context() const noexcept { return _context; }

    bool isBusy() const noexcept;
    bool isConstraint() const noexcept;
    // The file is damaged (SQLITE_CORRUPT, SQLITE_NOTADB), not merely out of reach.
    bool isDamage() const noexcept;

private:
    int _code;
    int _extendedCode;
    QString _sqliteMessage;
    QString _context;
};
