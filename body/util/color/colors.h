#pragma once

#include <QString>

// Conversions between colours (0xAARRGGBB) and hexadecimal texts.
namespace Colors {

// Lower-case hexadecimal: the six digits of red, green and blue, or with `withAlpha` the whole value
// left-padded with "0" to at least six digits.
QString color2HexStr(quint32 color, bool withAlpha = false);
// "#" and the six digits without alpha, such as "#45d193".
QString color2HexColor(quint32 color);
// "#" and the alpha, red, green and blue bytes, two digits each, such as "#ff45d193".
QString toHexStr(quint32 color);
// The text read digit by digit as a hexadecimal number; any other character ("#" too) throws
// AppException("Invalid hexadecimal value").
quint64 hexStr2Int(const QString &text);
// hexStr2Int taken to 32 bits: six digits give a fully transparent colour, so pass eight.
quint32 hexStr2Color(const QString &text);

} // namespace Colors
