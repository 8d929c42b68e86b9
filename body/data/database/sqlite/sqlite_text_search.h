#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <functional>

struct sqlite3;

// `contains_text(text, needle, asciiCaseless)`: 1 when the text holds the needle literally, 0 when
// not, NULL when either is NULL. With asciiCaseless set, ASCII letters match in any case and every
// other character exactly, as LIKE compares; no character of the needle is a wildcard. It searches
// the UTF-8 bytes at memory speed where instr() and LIKE step through the text one character at a
// time. Every connection has it (SqliteDatabase::open).
//
// `contains_text(text, needle, asciiCaseless, id, reader)` also hands every text that holds the
// needle, while the query has it in memory, to the TextReader bound as `reader` (bindPointer with
// textReaderType), so that a query reads each text once: what it keeps of the text is up to the
// reader.
void registerTextSearch(sqlite3 *db);

// Called with the row's id, its text (UTF-8, lent for the call) and where the needle first stands in
// it. It may throw: the statement then fails with its message.
using TextReader = std::function<void(std::int64_t id, QByteArrayView text, qsizetype first)>;
inline constexpr const char *textReaderType = "corvane.text_reader";

// The search itself, on UTF-8 bytes: where the text first holds the needle as contains_text
// compares, or -1.
qsizetype firstText(QByteArrayView text, QByteArrayView needle, bool asciiCaseless);

// Where the text first holds the needle byte for byte at or after `from`, or -1; the empty needle is
// found at `from`. Several times faster than Qt's byte search and memmem on CJK text.
qsizetype findText(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);
