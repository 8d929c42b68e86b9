/*
 * Lays out a chapter line by line, carrying the caret along as a marker character inside the text.
 * format() inserts the marker, splits at line feeds, trims each line, collapses inner gaps if
 * asked and joins the lines with the paragraph break. At the end it finds the marker again, takes
 * its index as the new caret and removes it, so every helper on the way has to let the marker
 * through.
 */
#include "util/novel/composing.h"

#include <QStringList>

namespace {

const QString paragraphIndent = QStringLiteral("\u3000\u3000");

bool trimmed(QChar c)
{
    // The marker counts as trimmable so that spaces on both sides of a caret at a line's edge go;
    // _trim() then puts the marker back.
    return c == QChar(0x20) || c == QChar(0x3000) || c == QLatin1Char('\r') || c == Composing::marker;
}

bool whiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0d) || u == 0x20 || u == 0xa0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200a)
        || u == 0x2028 || u == 0x2029 || u == 0x202f || u == 0x205f || u == 0x3000 || u == 0xfeff;
}

// The runs of non-white-space characters, one U+0020 between them.
QString singleSpaced(const QString &line)
{
    QString out;
    out.reserve(line.size());
    bool text = false;
    bool gap = false;
    for (const QChar c : line) {
        // The caret takes no room: it neither makes nor splits a gap.
        if (c == Composing::marker) {
            out.append(c);
        } else if (whiteSpace(c)) {
            // A gap counts only after some text, so leading white space gives nothing; a trailing
            // gap is never written because no character follows it. With the caret between two
            // spaces, "a ↹ b" becomes "a↹ b".
            gap = text;
        } else {
            if (gap)
                out.append(QLatin1Char(' '));
            gap = false;
            text = true;
            out.append(c);
        }
    }
    return out;
}

} // namespace

QString Composing::_trim(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    bool markerAtStart = false;
    bool markerAtEnd = false;
    while (start < end && trimmed(line[start])) {
        markerAtStart = markerAtStart || line[start] == marker;
        ++start;
    }
    // This loop stops at `start`, so a line of nothing but spaces and the caret is used up by the
    // first loop and the marker is put back once, not twice.
    while (end > start && trimmed(line[end - 1])) {
        markerAtEnd = markerAtEnd || line[end - 1] == marker;
        --end;
    }
    QString out = line.mid(start, end - start);
    if (markerAtStart)
        out.prepend(marker);
    if (markerAtEnd)
        out.append(marker);
    return out;
}

FormatResult Composing::format(const QString &text, int cursor, bool indent, bool singleSpace, int keepLine)
{
    QString source = text;
    const bool caret = cursor >= 0;
    // The clamp matters because QString::insert pads with spaces when the position lies beyond the
    // end.
    if (caret)
        source.insert(std::min<qsizetype>(cursor, source.size()), marker);
    // The indent is part of the break, so each break already opens the paragraph after it; only
    // the first paragraph needs an indent of its own.
    const QString nl = indent ? QStringLiteral("\n") + paragraphIndent : QStringLiteral("\n");
    const QStringList lines = source.split(QLatin1Char('\n'));
    const qsizetype count = lines.size();
    QString out;
    out.reserve(source.size() + source.size() / 8);
    // Whether a paragraph has been written yet: the first one opens with the indent itself, also
    // when blank lines before it were dropped.
    bool written = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QString t = _trim(lines[i]);
        const bool last = i == count - 1;
        if (t.isEmpty()) {
            if (keepLine == -1 && !last) {
                out.append(nl);
                written = true;
            }
            continue;
        }
        // A line with only the caret is laid out like a blank one: the marker survives, but no
        // indent and none of the keepLine breaks are added.
        if (t.size() == 1 && t[0] == marker) {
            out.append(marker);
            if (keepLine == -1 && !last) {
                out.append(nl);
                written = true;
            }
            continue;
        }
        if (!written && indent) {
            // A caret alone before the first paragraph stays at its start, after the indent.
            if (out == QString(marker))
                out = paragraphIndent + marker;
            else
                out.append(paragraphIndent);
        }
        written = true;
        out.append(singleSpace ? singleSpaced(t) : t);
        // With keepLine 1, "a\nb" gets two breaks between a and b, hence one blank line; with 0 or
        // -1 the loop adds nothing.
        if (!last) {
            out.append(nl);
            for (int blank = 0; blank < keepLine; ++blank)
                out.append(nl);
        }
    }
    FormatResult result;
    result.cursor = cursor;
    if (caret) {
        const qsizetype at = out.indexOf(marker);
        result.cursor = int(at < 0 ? out.size() : at);
        if (at >= 0)
            out.remove(at, 1);
    }
    result.text = std::move(out);
    return result;
}
