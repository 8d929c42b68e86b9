#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// How a highlight range draws: a background and, for dimming, the text colour's opacity.
struct HighlightStyle
{
    QColor background;
    qreal textOpacity = 1.0;

    bool operator==(const HighlightStyle &) const = default;
};

// One highlight range over the stored text (end exclusive).
struct MagicText
{
    int start = 0;
    int end = 0;
    QString word;
    HighlightStyle style;
    HighlightStyle focusStyle;
    bool mustSameWord = false;
    QVariant data;
    std::optional<int> relocatedStart;
    std::optional<int> relocatedEnd;

    void relocation(int s, int e)
    {
        relocatedStart = s;
        relocatedEnd = e;
    }
    int effectiveStart() const { return relocatedStart.value_or(start); }
    int effectiveEnd() const { return relocatedEnd.value_or(end); }
    QString toString() const
    {
        return QStringLiteral("MagicText{word: %1, mustSameWord: %2}")
            .arg(word, mustSameWord ? "true" : "false");
    }
};

using MagicPtr = std::shared_ptr<MagicText>;
