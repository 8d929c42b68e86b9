#pragma once

#include <QStringView>

// Word moves that know Chinese: words come from the Unicode word segmentation with its dictionary for
// Chinese, each punctuation mark and each line break is a stop of its own, and white space inside a
// line is stepped over to the word beyond it.
namespace WordBoundary {

// Where a move by one word to the left from the offset ends.
int previous(QStringView text, int offset);
// Where a move by one word to the right from the offset ends.
int next(QStringView text, int offset);

} // namespace WordBoundary
