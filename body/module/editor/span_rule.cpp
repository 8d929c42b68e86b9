/*
 * Converts between a stored rule string and the flags and colour word of a run style. Parsing is
 * left to RunStyle, whose negative colour index becomes an empty word here.
 */
#include "span_rule.h"

#include "editor_markup.h"

SpanRule SpanRule::fromRule(const QString &rule)
{
    const RunStyle style = RunStyle::fromRule(rule);
    return SpanRule(style.bold, style.italic, style.underline, style.strike,
        style.color >= 0 ? EditorMarkup::colorWords().at(style.color) : QString());
}

QString SpanRule::rule() const
{
    QStringList words;
    if (_bold)
        words << QStringLiteral("粗");
    if (_italic)
        words << QStringLiteral("斜");
    if (_underline)
        words << QStringLiteral("线");
    if (_deleteLine)
        words << QStringLiteral("删");
    if (!_color.isEmpty())
        words << _color;
    return words.join(QLatin1Char(' '));
}

// An argument left out keeps the current value; to remove the colour, pass an empty string.
SpanRule SpanRule::copyWith(std::optional<bool> bold, std::optional<bool> italic,
    std::optional<bool> underline, std::optional<bool> deleteLine, std::optional<QString> color) const
{
    return SpanRule(bold.value_or(_bold), italic.value_or(_italic), underline.value_or(_underline),
        deleteLine.value_or(_deleteLine), color.value_or(_color));
}
