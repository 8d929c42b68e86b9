#pragma once

#include <QString>

// The word figures of the writing page's bars and statistics box.
class WriteWordsText
{
public:
    // amount = words ÷ 100000 × fee, written with three decimals and shortened by the last one
    // (1.2996 gives "1.30"); `fee` in hundredths of a yuan per thousand characters.
    static QString money(qint64 words, qint64 fee);
    // The footer: "全书：<book>字　　本章：<chapter>字", with "<selected>/" before the chapter count
    // while text is selected, and "　　¥<amount>" of the chapter when the book has a fee.
    static QString footer(qint64 bookWords, qint64 chapterWords, qint64 selectedWords, qint64 fee);
    // Today's words: "<n>字", and "\n¥<amount>" of them when the book has a fee.
    static QString today(qint64 words, qint64 fee);
};
