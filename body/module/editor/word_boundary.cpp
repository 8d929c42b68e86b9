/*
 * Finds the word boundary before or after an offset, using ICU on a window of the surrounding
 * paragraph. Both functions clamp the offset and take a line break as a step of its own; otherwise
 * they pass over blanks together with the word beyond them.
 */
#include "word_boundary.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace {

// Segmenting a whole chapter-long paragraph for one keystroke is not needed: words are short.
constexpr qsizetype kReach = 256;

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n');
}

bool isBlank(QStringView piece)
{
    return !piece.isEmpty()
        && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.isSpace() && !isLineBreak(c); });
}

// The stretch of the offset's paragraph within reach of it, never splitting a surrogate pair.
struct Window
{
    qsizetype start = 0;
    qsizetype end = 0;
};

Window windowAround(QStringView text, qsizetype offset)
{
    qsizetype start = std::max<qsizetype>(0, offset - kReach);
    // At offset 0 the search would start from -1, which Qt reads as the last character, hence the
    // guard.
    const qsizetype lineStart = offset > 0 ? text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1 : 0;
    start = std::max(start, lineStart);
    // A window edge inside a surrogate pair moves inwards, leaving the whole pair out.
    if (start > 0 && start < text.size() && text[start].isLowSurrogate())
        ++start;
    qsizetype end = std::min(text.size(), offset + kReach);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), offset);
    if (lineEnd >= 0)
        end = std::min(end, lineEnd);
    if (end > 0 && end < text.size() && text[end].isLowSurrogate())
        --end;
    return {start, std::max(end, offset)};
}

class Segments
{
public:
    // The string aliases the caller's characters without copying, so the text must outlive this
    // object. _text is declared before _string because _string is built from it.
    Segments(QStringView text, Window window)
        : _text(text.mid(window.start, window.end - window.start))
        , _base(window.start)
        , _string(false, reinterpret_cast<const char16_t *>(_text.utf16()), int32_t(_text.size()))
    {
        UErrorCode status = U_ZERO_ERROR;
        _iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale::getSimplifiedChinese(), status));
        if (U_FAILURE(status))
            _iterator.reset();
        else
            _iterator->setText(_string);
    }

    // The boundary before or after a text offset; the window's end when there is none.
    qsizetype preceding(qsizetype offset) const
    {
        // Without an ICU iterator the step is a single UTF-16 unit, kept within the window.
        if (!_iterator)
            return std::max<qsizetype>(_base, offset - 1);
        // ICU counts from the window's start: with a base of 744, offset 1000 is asked as 256, and
        // an answer of 254 means 998.
        const int32_t b = _iterator->preceding(int32_t(offset - _base));
        return b == icu::BreakIterator::DONE ? _base : _base + b;
    }
    qsizetype following(qsizetype offset) const
    {
        if (!_iterator)
            return std::min(_base + _text.size(), offset + 1);
        const int32_t b = _iterator->following(int32_t(offset - _base));
        return b == icu::BreakIterator::DONE ? _base + _text.size() : _base + b;
    }
    qsizetype start() const { return _base; }
    qsizetype end() const { return _base + _text.size(); }

private:
    QStringView _text;
    qsizetype _base;
    icu::UnicodeString _string;
    std::unique_ptr<icu::BreakIterator> _iterator;
};

} // namespace

namespace WordBoundary {

int previous(QStringView text, int offset)
{
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    if (at == 0)
        return 0;
    if (isLineBreak(text[at - 1]))
        return int(at - 1);
    const Segments segments(text, windowAround(text, at));
    qsizetype b = segments.preceding(at);
    // In "ab cd " from 6 the first boundary is 5, but [5, 6) is blank, so the search goes on to 3.
    // It stops at the window's start at the latest.
    while (b > segments.start() && isBlank(text.mid(b, at - b)))
        b = segments.preceding(b);
    return int(b);
}

int next(QStringView text, int offset)
{
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    if (at == text.size())
        return int(at);
    if (isLineBreak(text[at]))
        return int(at + 1);
    const Segments segments(text, windowAround(text, at));
    qsizetype e = segments.following(at);
    // The mirror case: in "ab cd" from 2 the boundary 3 has passed only a blank, so the result is
    // 5.
    while (e < segments.end() && isBlank(text.mid(at, e - at)))
        e = segments.following(e);
    return int(e);
}

} // namespace WordBoundary
