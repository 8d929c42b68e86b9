/*
 * Parses colour text strictly, supplying full alpha when only six digits are given.
 */
#include "util/color/hex_color.h"

#include "util/app_exception.h"

quint32 HexColor::parseHexStr(const QString &text)
{
    QString hex = text.toUpper();
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // Signs are refused separately because the number parser would accept a leading one.
    if (!ok || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')) || value > 0xFFFFFFFFull)
        throw AppException(QStringLiteral("Invalid hexadecimal value"));
    return quint32(value);
}
