#pragma once

#include <QString>
#include <QStringList>

// Text helpers with fixed limits; lengths count UTF-16 code units.
class Values
{
public:
    static constexpr qsizetype speechCapacity = 3000;

    // The first n units when the text is longer than n, else the text.
    static QString subString(const QString &text, qsizetype n);
    // A text shorter than 10 units unchanged; otherwise its first 4 units, "..." and its last 4.
    static QString retrenchString(const QString &text);
    // The decimal integer (surrounding white space and a sign allowed), or 0 when it is not one.
    static qint64 parseInt(const QString &text);
    // A text shorter than min filled up with "0" at its end; a text longer than max cut to max units.
    static QString constraint(const QString &text, qsizetype min, qsizetype max);
    // Consecutive pieces of 3000 units (the last one shorter); the empty text gives one empty piece.
    static QStringList splitByCapacity(const QString &text);
};

class ValuesIntExt
{
public:
    // Three decimals by fixed-point formatting, then the last character dropped (1.2349 → "1.23",
    // 1.2399 → "1.24", 2 → "2.00").
    static QString toStringAsFixed2(double value);
};
