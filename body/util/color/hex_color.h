#pragma once

#include <QString>

// A colour (0xAARRGGBB) read from a hexadecimal text such as "#45d193" (opaque) or "0D242A39".
class HexColor
{
public:
    explicit HexColor(const QString &text)
        : _value(parseHexStr(text))
    { }

    quint32 value() const { return _value; }

    // Upper-cased, the first "#" removed, "FF" put in front of six digits, read in base 16. A text
    // that is not hexadecimal throws AppException("Invalid hexadecimal value").
    static quint32 parseHexStr(const QString &text);

private:
    quint32 _value;
};
