#pragma once

#include <QString>

#include <optional>

// Element links in chapter and outline texts: "«角»" + a name + "‼". Cleaning keeps only the names.
class CleaningHelper
{
public:
    struct Result
    {
        QString text;
        int cursor = -1;
    };

    // The text without links; the same text when it is empty or holds no link.
    static QString cleaningEContent(const QString &text);
    // The text without links with the caret mapped into it (-1 stays -1); none when the text is empty
    // or holds no link.
    static std::optional<Result> cleaningEContentCursor(const QString &text, int cursor);
};
