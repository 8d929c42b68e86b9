/*
 * Turns marked-up text into a flat list of spans. The text is cut at each literal backslash-n
 * pair, then each line is scanned for delimiter characters. The stretch before a delimiter goes to
 * piece(), which reads a leading brace block and adds the text; only then does apply() let the
 * delimiter switch its mark. That order matters, because a span takes the marks in force when it
 * is added. The marks live in one string shared by the lines, while attributes last for one
 * stretch.
 */
#include "widget/rich_text/simple_rich_text_parser.h"

#include "util/app_exception.h"
#include "util/color/colors.h"

#include <cmath>

namespace {

const QString kMissingValue
    = QStringLiteral("attribute value is missing a value (e.g., you passed {key} but not {key:value}");

struct NamedColor
{
    const char *name;
    QRgb rgb;
};

// Matched by exact, case-sensitive name before a value is read as hexadecimal. The values are this
// table's own and differ from Qt's names: green is 00FF00 here, while QColor("green") is 008000.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},
    {"black", 0x000000},
    {"blue", 0x0000FF},
    {"brown", 0x9A6324},
    {"cream", 0xFFFDD0},
    {"cyan", 0x46F0F0},
    {"green", 0x00FF00},
    {"gray", 0x808080},
    {"grey", 0x808080},
    {"mint", 0xAAFFC3},
    {"lavender", 0xE6BEFF},
    {"new", 0xFFFF00},
    {"olive", 0x808000},
    {"orange", 0xFFA500},
    {"pink", 0xFFE1E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"silver", 0xC0C0C0},
    {"white", 0xFFFFFF},
    {"yellow", 0xFFFF00},
};

qreal parseNumber(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw AppException(QStringLiteral("Invalid double: ") + value.left(40));
    return number;
}

// An unknown style gives nullopt, so the base style's stays in force, whereas a bad number throws.
// "double" is drawn as a single underline.
std::optional<QTextCharFormat::UnderlineStyle> parseDecorationStyle(const QString &value)
{
    if (value == QLatin1String("solid") || value == QLatin1String("double"))
        return QTextCharFormat::SingleUnderline;
    if (value == QLatin1String("dashed"))
        return QTextCharFormat::DashUnderline;
    if (value == QLatin1String("dotted"))
        return QTextCharFormat::DotLine;
    if (value == QLatin1String("wavy"))
        return QTextCharFormat::WaveUnderline;
    return std::nullopt;
}

// The marks and the attribute block in force while one line is read.
struct LineReader
{
    const QString &delimiters;
    QString &formats; // delimiters switched on; shared by all lines
    std::vector<RichTextSpan> &spans;
    RichTextAttributes attributes;
    // False only between a backslash that escapes a delimiter and that delimiter, which is the
    // very next character, so it cannot carry over to another line.
    bool accept = true;

    bool isDelimiter(QChar c) const { return delimiters.contains(c); }

    void add(const QString &text)
    {
        if (text.isEmpty())
            return;
        RichTextSpan span;
        span.text = text;
        span.bold = formats.contains(QLatin1Char('*'));
        span.italic = formats.contains(QLatin1Char('/'));
        span.underline = formats.contains(QLatin1Char('_'));
        // A span has one decoration: with both marks on, underline wins.
        span.strikeOut = !span.underline && formats.contains(QLatin1Char('-'));
        span.attributes = attributes;
        // Neighbours with the same look become one run.
        if (!spans.empty()) {
            RichTextSpan &last = spans.back();
            // Plain runs are never extended, which also keeps line breaks as runs of their own.
            // Clickable spans are not merged either, so two equal ones side by side stay separate.
            if (!last.plain && last.bold == span.bold && last.italic == span.italic
                && last.underline == span.underline && last.strikeOut == span.strikeOut
                && last.attributes == span.attributes && !span.attributes.click) {
                last.text += text;
                return;
            }
        }
        spans.push_back(std::move(span));
    }

    void piece(const QString &line, qsizetype from, qsizetype to)
    {
        // Reset before the empty check, so even an empty stretch between two delimiters ends the
        // previous block's attributes.
        attributes = {};
        if (to <= from)
            return;
        const QStringView text = QStringView(line).mid(from, to - from);
        if (text.front() == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'));
            // The block has to close before the next delimiter; otherwise the brace is ordinary
            // text. For "{color:red}Hi" close is 10, the block is the 9 characters "color:red" and
            // the text starts at 11.
            if (close > 0) {
                attributes = SimpleRichTextParser::parseAttributes(text.mid(1, close - 1).toString());
                add(text.mid(close + 1).toString());
                return;
            }
        }
        add(text.toString());
    }

    void apply(const QString &line, qsizetype at)
    {
        const QChar c = line.at(at);
        // Must come first: an escaped backslash would otherwise start an escape of its own.
        if (!accept) {
            // This delimiter was escaped by the backslash before it: shown already, switches nothing.
            accept = true;
            return;
        }
        if (c == QLatin1Char('\\')) {
            if (at + 1 < line.size() && isDelimiter(line.at(at + 1))) {
                // The character is added now, with the attributes of the stretch before it. In
                // "a\*b" with both characters as delimiters, "a", "*" and "b" merge into one run
                // "a*b".
                add(QString(line.at(at + 1)));
                accept = false;
            } else {
                // A backslash before an ordinary character or at the end of a line is shown as it is.
                add(QStringLiteral("\\"));
            }
            return;
        }
        // A delimiter is in the string at most once: its first use appends it, the next removes
        // it. Marks may therefore overlap and close in any order.
        const qsizetype on = formats.indexOf(c);
        if (on >= 0)
            formats.remove(on, 1);
        else
            formats.append(c);
    }
};

} // namespace

SimpleRichTextParser::SimpleRichTextParser(const QString &delimiters)
    : _delimiters(delimiterCharacters(delimiters))
{ }

QString SimpleRichTextParser::delimiterCharacters(const QString &classBody)
{
    QString characters;
    for (qsizetype i = 0; i < classBody.size(); ++i) {
        QChar c = classBody.at(i);
        // A lone backslash at the end has nothing to escape and is taken as itself. Duplicates are
        // dropped.
        if (c == QLatin1Char('\\') && i + 1 < classBody.size())
            c = classBody.at(++i);
        if (!characters.contains(c))
            characters.append(c);
    }
    return characters;
}

std::vector<RichTextSpan> SimpleRichTextParser::parse(const QString &text) const
{
    std::vector<RichTextSpan> spans;
    if (text.isEmpty())
        return spans;
    // Declared outside the loop so that a mark left open on one line is still on in the next line
    // that has a delimiter.
    QString formats;
    // Splitting comes before escapes are read, so two backslashes and an "n" still break the line
    // and leave one backslash at its end.
    const QStringList lines = text.split(QStringLiteral("\\n"));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        LineReader reader {_delimiters, formats, spans, {}, true};
        qsizetype start = 0;
        bool anyDelimiter = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!reader.isDelimiter(line.at(i)))
                continue;
            anyDelimiter = true;
            reader.piece(line, start, i);
            reader.apply(line, i);
            start = i + 1;
        }
        // This holds even while a mark is open: for the lines "*a", "b" and "c*", "a" and "c" are
        // bold but "b" is plain.
        if (!anyDelimiter) {
            // A line without delimiters keeps the base style whole; braces in it are text.
            if (!line.isEmpty())
                spans.push_back(RichTextSpan::plainRun(line));
        } else {
            reader.piece(line, start, line.size());
        }
        if (index + 1 < lines.size())
            spans.push_back(RichTextSpan::plainRun(QStringLiteral("\n")));
    }
    return spans;
}

RichTextAttributes SimpleRichTextParser::parseAttributes(const QString &block)
{
    RichTextAttributes attributes;
    const QStringList parts = block.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QStringList pair = part.split(QLatin1Char(':'));
        // Empty parts count too, so "{}" and a semicolon after the last pair both throw, as does a
        // value that contains a colon.
        if (pair.size() != 2)
            throw AppException(kMissingValue);
        const QString key = pair.at(0).trimmed();
        const QString value = pair.at(1).trimmed();
        // Keys are case-sensitive, unknown ones are ignored, and a repeated key overwrites the
        // earlier value. For "click" the value is not read; its presence is enough.
        if (key == QLatin1String("color"))
            attributes.color = parseColor(value);
        else if (key == QLatin1String("backgroundColor"))
            attributes.backgroundColor = parseColor(value);
        else if (key == QLatin1String("decorationColor"))
            attributes.decorationColor = parseColor(value);
        else if (key == QLatin1String("decorationStyle"))
            attributes.decorationStyle = parseDecorationStyle(value);
        else if (key == QLatin1String("decorationThickness"))
            attributes.decorationThickness = parseNumber(value);
        else if (key == QLatin1String("fontSize"))
            attributes.fontSize = parseNumber(value);
        else if (key == QLatin1String("fontFamily"))
            attributes.fontFamily = value;
        else if (key == QLatin1String("height"))
            attributes.height = parseNumber(value);
        else if (key == QLatin1String("letterSpacing"))
            attributes.letterSpacing = parseNumber(value);
        else if (key == QLatin1String("wordSpacing"))
            attributes.wordSpacing = parseNumber(value);
        else if (key == QLatin1String("click"))
            attributes.click = true;
    }
    return attributes;
}

QColor SimpleRichTextParser::parseColor(const QString &value)
{
    for (const auto &named : kNamedColors) {
        if (value == QLatin1String(named.name))
            return QColor::fromRgba(0xFF000000u | named.rgb);
    }
    return QColor::fromRgba(Colors::hexStr2Color(value));
}
