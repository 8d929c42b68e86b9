#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>

#include <optional>
#include <vector>

// Attributes a brace block at the start of a segment sets; an absent one keeps the base style's.
struct RichTextAttributes
{
    std::optional<QColor> color;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> decorationColor;
    std::optional<QTextCharFormat::UnderlineStyle> decorationStyle;
    std::optional<qreal> decorationThickness;
    std::optional<qreal> fontSize;
    std::optional<QString> fontFamily;
    std::optional<qreal> height;
    std::optional<qreal> letterSpacing;
    std::optional<qreal> wordSpacing;
    bool click = false;

    bool operator==(const RichTextAttributes &) const = default;
};

// One run of text with its marks. `plain` runs (lines without any delimiter) keep the base style
// whole; the others take the marks below (weight 700 or 400, italic or normal, one decoration).
struct RichTextSpan
{
    QString text;
    bool plain = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    RichTextAttributes attributes;

    static RichTextSpan plainRun(QString text)
    {
        RichTextSpan span;
        span.text = std::move(text);
        span.plain = true;
        return span;
    }

    bool operator==(const RichTextSpan &) const = default;
};

// Reads the simple inline markup: single delimiter characters switch marks on and off ("*" bold,
// "/" italic, "_" underline, "-" strike-through; others only open a segment), a brace block at the
// start of a segment sets attributes, a backslash shows the delimiter after it as text, and the two
// characters backslash and "n" break the line. Nothing is ever read as HTML.
class SimpleRichTextParser
{
public:
    // `delimiters` is written as the body of a regular-expression character class ("*~/_\-\\#").
    explicit SimpleRichTextParser(const QString &delimiters);

    const QString &delimiters() const { return _delimiters; }

    // The spans of `text`. A malformed attribute block, colour or number throws AppException with
    // its message; nothing is returned then.
    std::vector<RichTextSpan> parse(const QString &text) const;

    // The characters of a character-class body: a backslash takes the next character literally.
    static QString delimiterCharacters(const QString &classBody);
    // The attributes of one brace block's inner text.
    static RichTextAttributes parseAttributes(const QString &block);
    // A colour name of the table or a run of hexadecimal ARGB digits.
    static QColor parseColor(const QString &value);

private:
    QString _delimiters;
};
