#include "data/database/sqlite/sqlite_text_search.h"

#include "data/database/sqlite/sqlite_exception.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string.h>

namespace {

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so folding the ASCII letters of the
// bytes never touches another character.
unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

struct FoldedHash
{
    std::size_t operator()(unsigned char c) const { return foldAscii(c); }
};

struct FoldedEqual
{
    bool operator()(unsigned char a, unsigned char b) const { return foldAscii(a) == foldAscii(b); }
};

void containsTextFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The pointers first, then the sizes: the order SQLite documents for a value read as text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    const int textSize = sqlite3_value_bytes(values[0]);
    const auto *needle = reinterpret_cast<const char *>(sqlite3_value_text(values[1]));
    const int needleSize = sqlite3_value_bytes(values[1]);
    if ((!text && textSize > 0) || (!needle && needleSize > 0)) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const bool caseless = sqlite3_value_int(values[2]) != 0;
    sqlite3_result_int(context, containsText({text, textSize}, {needle, needleSize}, caseless) ? 1 : 0);
}

} // namespace

bool containsText(QByteArrayView text, QByteArrayView needle, bool asciiCaseless)
{
    if (needle.isEmpty())
        return true;
    if (needle.size() > text.size())
        return false;
    const bool letters = asciiCaseless && std::any_of(needle.begin(), needle.end(), [](char c) {
        const unsigned char lower = foldAscii(static_cast<unsigned char>(c));
        return lower >= 'a' && lower <= 'z';
    });
    if (!letters)
        return findText(text, needle) >= 0;
    const auto *first = reinterpret_cast<const unsigned char *>(text.data());
    const auto *last = first + text.size();
    const auto *needleFirst = reinterpret_cast<const unsigned char *>(needle.data());
    const std::boyer_moore_horspool_searcher searcher(
        needleFirst, needleFirst + needle.size(), FoldedHash {}, FoldedEqual {});
    return std::search(first, last, searcher) != last;
}

qsizetype findText(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    if (from < 0 || from > text.size())
        return -1;
    if (needle.isEmpty())
        return from;
    const void *at
        = memmem(text.data() + from, size_t(text.size() - from), needle.data(), size_t(needle.size()));
    return at ? static_cast<const char *>(at) - text.data() : -1;
}

void registerTextSearch(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "contains_text", 3,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, containsTextFunction, nullptr,
        nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteException(rc & 0xff, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)),
            QStringLiteral("contains_text"));
}
