#pragma once

#include "entity/dto/corrected_dto.h"

#include <QString>

#include <optional>
#include <utility>

// The proof-reading panel's rules: what a proof-read costs, how progress and results read, and
// where a correction lies in the clean text the service was sent.
class CorrectRules
{
public:
    enum Operation { replace = 1, remove = 2, addBefore = 3, addAfter = 4 };

    // The price in 灵石: the price per thousand words for up to 1000 words, else per started thousand.
    static qint64 costLing(qint64 lingPerThousand, qint64 words);
    // The progress in steps of 5 per cent.
    static int percent(double progress);
    static QString memberLine(qint64 vipType);
    // The range of the correction in the clean text: one character before which (add before) or
    // after which (add after) the text goes, else the found text.
    static std::pair<int, int> cleanRange(const CorrectedDto &correct);
    // The range when it lies inside a clean text of the length and is not empty.
    static std::optional<std::pair<int, int>> rangeIn(const CorrectedDto &correct, int length);
    // The bar's message without a focused correction.
    static QString resultMessage(int left, bool received);
    // The bar's message for the focused correction; `rangeText` is the text of its range.
    static QString targetMessage(const CorrectedDto &correct, const QString &rangeText);
};
