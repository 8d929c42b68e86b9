#pragma once

#include <QByteArrayView>

struct sqlite3;

// `contains_text(text, needle, asciiCaseless)`: 1 when the text holds the needle literally, 0 when
// not, NULL when either is NULL. With asciiCaseless set, ASCII letters match in any case and every
// other character exactly, as LIKE compares; no character of the needle is a wildcard. It searches
// the UTF-8 bytes at memory speed where instr() and LIKE step through the text one character at a
// time. Every connection has it (SqliteDatabase::open).
void registerTextSearch(sqlite3 *db);

// The search itself, on UTF-8 bytes.
bool containsText(QByteArrayView text, QByteArrayView needle, bool asciiCaseless);

// Where the text first holds the needle byte for byte at or after `from`, or -1; the empty needle is
// found at `from`. As fast as containsText (Qt's byte search is several times slower on CJK text).
qsizetype findText(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);
