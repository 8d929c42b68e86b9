/*
 * Builds the texts for word counts and fees, leaving out the fee part when the fee is 0 or less.
 */
#include "write_words_text.h"

QString WriteWordsText::money(qint64 words, qint64 fee)
{
    // The third decimal is cut after formatting, not rounded into the second: 1239 words at fee
    // 100 make 1.239, written "1.239" and returned as "1.23".
    QString text = QString::number(double(words) / 100000.0 * double(fee), 'f', 3);
    text.chop(1);
    return text;
}

QString WriteWordsText::footer(qint64 bookWords, qint64 chapterWords, qint64 selectedWords, qint64 fee)
{
    QString text = QStringLiteral("全书：") + QString::number(bookWords) + QStringLiteral("字　　本章：");
    if (selectedWords > 0)
        text += QString::number(selectedWords) + QLatin1Char('/');
    text += QString::number(chapterWords) + QStringLiteral("字");
    if (fee > 0)
        text += QStringLiteral("　　¥") + money(chapterWords, fee);
    return text;
}

QString WriteWordsText::today(qint64 words, qint64 fee)
{
    QString text = QString::number(words) + QStringLiteral("字");
    if (fee > 0)
        text += QStringLiteral("\n¥") + money(words, fee);
    return text;
}
