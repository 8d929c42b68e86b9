#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A run style as the selection toolbar sees it: four flags and at most one colour word.
class SpanRule
{
public:
    SpanRule(bool bold = false, bool italic = false, bool underline = false, bool deleteLine = false,
        QString color = {})
        : _bold(bold)
        , _italic(italic)
        , _underline(underline)
        , _deleteLine(deleteLine)
        , _color(std::move(color))
    { }

    // Reads the words of a stored rule; unknown words are ignored and the last colour word wins.
    static SpanRule fromRule(const QString &rule);

    bool bold() const { return _bold; }
    bool italic() const { return _italic; }
    bool underline() const { return _underline; }
    bool deleteLine() const { return _deleteLine; }
    const QString &color() const { return _color; }

    // The words in the fixed order bold, italic, underline, strike-through, colour.
    QString rule() const;

    SpanRule copyWith(std::optional<bool> bold = {}, std::optional<bool> italic = {},
        std::optional<bool> underline = {}, std::optional<bool> deleteLine = {},
        std::optional<QString> color = {}) const;

    bool operator==(const SpanRule &) const = default;

private:
    bool _bold;
    bool _italic;
    bool _underline;
    bool _deleteLine;
    QString _color;
};
