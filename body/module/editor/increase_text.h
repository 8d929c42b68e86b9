#pragma once

#include <QString>

#include <optional>

// What to insert in place of a typed text: the text, the caret offset inside it, and the length of the
// pair range to keep (none when no pair is watched).
struct IncreaseText
{
    QString text;
    int caretOffset = 0;
    std::optional<int> pairLength;

    bool operator==(const IncreaseText &) const = default;
};

// The punctuation pairing rule: a typed opening mark becomes its pair, "：" becomes "：“”" with smart
// input, and a pair an input method commits at once leaves the caret after it.
std::optional<IncreaseText> punctuationCompletion(
    const QString &typed, std::optional<QChar> next, bool smartInput, bool punctuationCompletion);
