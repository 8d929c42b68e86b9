#pragma once

#include <QString>

// The layout of a chapter's text as one paragraph per line, with the caret kept in place.
struct FormatResult
{
    QString text;
    // The caret in `text`; the caller's negative value when no caret was given.
    int cursor = -1;
};

// One-key layout: every line is trimmed and becomes a paragraph opened by two ideographic spaces
// (when indenting), inner white space may be collapsed, and the blank lines between paragraphs are
// either kept as written (keepLine -1) or replaced by exactly keepLine of them (0 to 3).
class Composing
{
public:
    // cursor < 0: no caret; otherwise 0 to text.size().
    static FormatResult format(const QString &text, int cursor, bool indent, bool singleSpace, int keepLine);

    // The line without spaces, ideographic spaces and carriage returns around it; a caret marker
    // among them stays, in front or behind.
    static QString _trim(const QString &line);

    static constexpr QChar marker = QChar(0x21B9); // ↹
};
