/*
 * Adds the SQL function contains_text to a connection, along with the byte searches behind it. A
 * query reaches containsTextFunction, which passes both texts as UTF-8 to firstText(); that uses
 * findText() for exact matches and a Horspool search that folds ASCII letters otherwise. Positions
 * are byte offsets, not character counts, and -1 means not found. On a hit the five-argument form
 * also calls a reader that the query received as a bound pointer. SQLite keeps functions per
 * connection, so registerTextSearch() must run on each one whose SQL uses it.
 */
#include "data/database/sqlite/sqlite_text_search.h"

#include "data/database/sqlite/sqlite_exception.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <sqlite3.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so folding the ASCII letters of the
// bytes never touches another character.
unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The searcher needs bytes that compare equal to hash equal, so this folds just as FoldedEqual
// does: 'A' and 'a' both give 97.
struct FoldedHash
{
    std::size_t operator()(unsigned char c) const { return foldAscii(c); }
};

struct FoldedEqual
{
    bool operator()(unsigned char a, unsigned char b) const { return foldAscii(a) == foldAscii(b); }
};

// Arguments are text, needle, caseless flag and, in the longer form, an integer for the reader and
// the reader itself. A NULL text or needle gives NULL, which a WHERE clause treats as no match.
void containsTextFunction(sqlite3_context *context, int count, sqlite3_value **values)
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
    const qsizetype first = firstText({text, textSize}, {needle, needleSize}, caseless);
    if (first >= 0 && count == 5) {
        // The pointer comes back only if it was bound under the same type name; otherwise it is
        // null, the reader is skipped and the result is still returned.
        if (auto *reader
            = static_cast<const TextReader *>(sqlite3_value_pointer(values[4], textReaderType))) {
            // An exception must not unwind through SQLite's C frames. It becomes an SQL error
            // instead, which makes the running step fail; SQLite copies the message, so error may
            // go.
            try {
                (*reader)(sqlite3_value_int64(values[3]), {text, textSize}, first);
            } catch (const std::exception &error) {
                sqlite3_result_error(context, error.what(), -1);
                return;
            } catch (...) {
                sqlite3_result_error(context, "contains_text: the reader failed", -1);
                return;
            }
        }
    }
    sqlite3_result_int(context, first >= 0 ? 1 : 0);
}

} // namespace

qsizetype firstText(QByteArrayView text, QByteArrayView needle, bool asciiCaseless)
{
    if (needle.size() > text.size())
        return -1;
    // A needle without ASCII letters, such as "2024", matches the same places with or without
    // folding, so it takes the faster exact search. An empty needle goes that way too and is found
    // at 0.
    const bool letters = asciiCaseless && std::any_of(needle.begin(), needle.end(), [](char c) {
        const unsigned char lower = foldAscii(static_cast<unsigned char>(c));
        return lower >= 'a' && lower <= 'z';
    });
    if (!letters)
        return findText(text, needle);
    const auto *first = reinterpret_cast<const unsigned char *>(text.data());
    const auto *last = first + text.size();
    const auto *needleFirst = reinterpret_cast<const unsigned char *>(needle.data());
    const std::boyer_moore_horspool_searcher searcher(
        needleFirst, needleFirst + needle.size(), FoldedHash {}, FoldedEqual {});
    const auto *at = std::search(first, last, searcher);
    return at == last ? -1 : at - first;
}

// Returns the first match at or after `from`, counted from the start of the text. An empty needle
// matches at `from` itself, even at the very end.
qsizetype findText(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    if (from < 0 || from > text.size())
        return -1;
    const qsizetype size = needle.size();
    if (size == 0)
        return from;
    const char *const base = text.data();
    const char *at = base + from;
    const char *const end = base + text.size();
#if defined(__SSE2__)
    // Sixteen places at a time, each kept only when both the needle's first and last bytes stand
    // there: in UTF-8 prose the pair is rare, so few places are compared whole.
    if (size > 1) {
        const __m128i firstByte = _mm_set1_epi8(needle[0]);
        const __m128i lastByte = _mm_set1_epi8(needle[size - 1]);
        // The second load reads up to at + size + 14, so size + 15 bytes must remain. For a needle
        // of 3 bytes that is 18: starts covers bytes 0 to 15, ends covers 2 to 17.
        for (; end - at >= size + 15; at += 16) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + size - 1));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(starts, firstByte), _mm_cmpeq_epi8(ends, lastByte))));
            // Bit i stands for the place at + i. Taking the lowest bit first returns the leftmost
            // match; mask &= mask - 1 then clears it, so 10100 becomes 10000.
            for (; mask != 0; mask &= mask - 1) {
                const char *candidate = at + __builtin_ctz(mask);
                // The first and last bytes already match, so only the size - 2 between them are
                // compared; for a 2-byte needle that is none.
                if (std::memcmp(candidate + 1, needle.data() + 1, size_t(size - 2)) == 0)
                    return candidate - base;
            }
        }
    }
#endif
    // Covers the places too near the end for a full load, one-byte needles, and the whole search
    // on builds without SSE2.
    const void *found = memmem(at, size_t(end - at), needle.data(), size_t(size));
    return found ? static_cast<const char *>(found) - base : -1;
}

void registerTextSearch(sqlite3 *db)
{
    // The reader's form has an effect besides its result: it is evaluated for every row.
    for (const int arguments : {3, 5}) {
        // Both forms share one function, which tells them apart by its argument count.
        // SQLITE_DETERMINISTIC would let SQLite reuse a result for constant arguments, so the form
        // that calls a reader goes without it.
        const int rc = sqlite3_create_function_v2(db, "contains_text", arguments,
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (arguments == 3 ? SQLITE_DETERMINISTIC : 0), nullptr,
            containsTextFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw SqliteException(rc & 0xff, sqlite3_extended_errcode(db),
                QString::fromUtf8(sqlite3_errmsg(db)), QStringLiteral("contains_text"));
    }
}
