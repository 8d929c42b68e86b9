#pragma once

#include <QList>
#include <QString>

// One run of a text difference: text both versions share, text only the newer one has, or text
// only the older one had.
struct TextDiffPart
{
    enum class Op { equal, insert, remove };

    Op op = Op::equal;
    QString text;

    bool operator==(const TextDiffPart &other) const = default;
};

// The character difference from one text to another (a surrogate pair is one character), with
// short coincidental equalities between edits folded into the edits, so the marked result reads as
// whole words and phrases. Stateless.
class TextDiff
{
public:
    // Past the time limit the part not yet compared is given as one removal and one insertion.
    static QList<TextDiffPart> compute(const QString &from, const QString &to, int timeoutMs = 1000);
    // Folds equalities no longer than the edits on either side of them into those edits.
    static void cleanupSemantic(QList<TextDiffPart> &parts);
    // Joins neighbouring runs of one kind and drops empty ones; an equality stays between edits.
    static void cleanupMerge(QList<TextDiffPart> &parts);
};
