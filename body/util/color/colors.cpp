/*
 * Formats colours as padded hexadecimal text and parses such text back, digit by digit.
 */
#include "util/color/colors.h"

#include "util/app_exception.h"

namespace Colors {

QString color2HexStr(quint32 color, bool withAlpha)
{
    // The width is a minimum: 0xff45d193 gives "ff45d193", but 0x0045d193 gives "45d193".
    if (withAlpha)
        return QStringLiteral("%1").arg(color, 6, 16, QLatin1Char('0'));
    return QStringLiteral("%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString color2HexColor(quint32 color)
{
    return QLatin1Char('#') + color2HexStr(color);
}

QString toHexStr(quint32 color)
{
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0'));
}

quint64 hexStr2Int(const QString &text)
{
    // Empty text gives 0, and past 16 digits the highest ones are shifted out.
    quint64 value = 0;
    for (QChar c : text) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            throw AppException(QStringLiteral("Invalid hexadecimal value"));
        value = value * 16 + quint64(digit);
    }
    return value;
}

quint32 hexStr2Color(const QString &text)
{
    // Higher digits are dropped: "1ff45d193" gives 0xff45d193.
    return quint32(hexStr2Int(text) & 0xFFFFFFFFull);
}

} // namespace Colors
