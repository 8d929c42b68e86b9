#pragma once

#include <QList>
#include <QString>

#include <chrono>

// One run of a character diff: text both sides share, text only the new side has, or text only the
// old side had.
struct TextDiffPart
{
    enum class Kind { equal, insert, remove };

    Kind kind = Kind::equal;
    QString text;

    bool operator==(const TextDiffPart &other) const = default;
};

// A character diff from an old text to a new one (Myers' bisection, on code points so a surrogate
// pair is never split), with the semantic clean-up that turns scattered one-character matches into
// whole replaced runs. Past the time limit the rest is given as one removal and one insertion.
class TextDiff
{
public:
    static QList<TextDiffPart> compute(const QString &before, const QString &after,
        std::chrono::milliseconds limit = std::chrono::seconds(1));
    // The clean-up alone, for a diff made elsewhere.
    static void cleanupSemantic(QList<TextDiffPart> &parts);
    // Adjacent runs of one kind joined, common ends of a replacement moved into the equal runs.
    static void cleanupMerge(QList<TextDiffPart> &parts);
};
