#pragma once

#include <QString>
#include <QStringView>

// Where two texts differ: the old text's [start, oldEnd) became the new text's [start, newEnd); what
// lies before start and after the two ends is the same in both.
struct TextChange
{
    int start = 0;
    int oldEnd = 0;
    int newEnd = 0;

    int delta() const { return newEnd - oldEnd; }
    bool isEmpty() const { return start == oldEnd && start == newEnd; }
    bool operator==(const TextChange &) const = default;

    // Compares a block at a time, so that a change in a long text costs little more than a copy of it.
    static TextChange between(QStringView before, QStringView after);
    // Whether the texts are alike outside the change (it need not be the smallest such change).
    bool describes(QStringView before, QStringView after) const;
    // The text with [from, to) replaced, made in one copy (a replace on a shared copy copies the text and
    // then moves its tail).
    static QString replaced(QStringView text, int from, int to, QStringView input);
};
