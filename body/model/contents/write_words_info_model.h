#pragma once

#include "page/base_model.h"

#include <QString>

#include <cstdint>

// The counts of the word-count dialog, in UTF-16 code units.
struct WordCount
{
    // "字数": characters left after removing every white-space character.
    std::int64_t words = 0;
    // "字符数": the length of the text.
    std::int64_t characters = 0;
    // "段落数": lines that still hold a character once spaces are removed.
    std::int64_t paragraphs = 0;
    // "中文字符": characters from U+4E00 to U+9FA5.
    std::int64_t chineseCharacters = 0;
    // "英文单词": runs of ASCII letters.
    std::int64_t englishWords = 0;

    friend bool operator==(const WordCount &, const WordCount &) = default;
};

// Counts the words of a text for the word-count dialog. Holds no state.
class WriteWordsInfoModel : public BaseModel
{
    Q_OBJECT

public:
    using BaseModel::BaseModel;

    static WordCount computeWordCount(const QString &text);
};
