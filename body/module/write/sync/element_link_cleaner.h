#pragma once

#include <QString>

#include <optional>

// Element links in chapter and outline texts: "«角»" + a name + "‼". Cleaning keeps only the names.
class ElementLinkCleaner
{
public:
    struct Result
    {
        QString text;
        int cursor = -1;
    };

    // The text without links; none when the text is empty or holds no link.
    static std::optional<QString> clean(const QString &text);
    // The same with the caret mapped into the cleaned text (-1 stays -1).
    static std::optional<Result> cleanWithCursor(const QString &text, int cursor);
};
