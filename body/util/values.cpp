/*
 * Shortens, pads, splits and parses text without reporting errors: input that doesn't fit gets a
 * fallback value.
 */
#include "util/values.h"

QString Values::subString(const QString &text, qsizetype n)
{
    return text.size() > n ? text.left(n) : text;
}

QString Values::retrenchString(const QString &text)
{
    if (text.size() < 10)
        return text;
    return text.left(4) + QStringLiteral("...") + text.right(4);
}

qint64 Values::parseInt(const QString &text)
{
    bool ok = false;
    // A number beyond 64 bits fails here too and gives 0.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString Values::constraint(const QString &text, qsizetype min, qsizetype max)
{
    if (text.size() < min)
        return text + QString(min - text.size(), QLatin1Char('0'));
    if (text.size() > max)
        return text.left(max);
    return text;
}

QStringList Values::splitByCapacity(const QString &text)
{
    QStringList pieces;
    // 7000 units give pieces of 3000, 3000 and 1000, as mid() stops at the end.
    for (qsizetype start = 0; start < text.size(); start += speechCapacity)
        pieces.append(text.mid(start, speechCapacity));
    if (pieces.isEmpty())
        pieces.append(QString());
    return pieces;
}

QString ValuesIntExt::toStringAsFixed2(double value)
{
    // 1.2399 becomes "1.240", then "1.24"; 1.239 stays "1.239" and is cut to "1.23".
    QString text = QString::number(value, 'f', 3);
    text.chop(1);
    return text;
}
