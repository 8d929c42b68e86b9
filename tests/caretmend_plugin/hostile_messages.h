#pragma once

#include <QByteArray>

// Hand-made CBOR for the channel's limits, which no well-behaved encoder produces.
namespace hostile {

// `depth` arrays of one item each, around null.
inline QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, char(0x81)) + QByteArray(1, char(0xf6));
}

// A text head and its bytes, unchecked.
inline QByteArray text(const QByteArray &bytes)
{
    QByteArray head(1, char(0x7a));
    for (int shift = 24; shift >= 0; shift -= 8) {
        head += char(quint32(bytes.size()) >> shift);
    }
    return head + bytes;
}

// -2^64 + 100: a negative integer with the 64-bit argument 2^64 - 101, below every 64-bit integer.
inline QByteArray negativeBelow64Bits()
{
    return QByteArray::fromHex("3bffffffffffffff9b");
}

// A call: a two-item array of the method name and the argument, both given as CBOR.
inline QByteArray call(const QByteArray &method, const QByteArray &argument)
{
    return QByteArray(1, char(0x82)) + method + argument;
}

// The map {"left": left, "top": 2, "right": 3, "bottom": 4} with `left` given as CBOR.
inline QByteArray rectWithLeft(const QByteArray &left)
{
    return QByteArray(1, char(0xa4)) + text("left") + left + text("top") + QByteArray(1, 2) + text("right")
        + QByteArray(1, 3) + text("bottom") + QByteArray(1, 4);
}

} // namespace hostile
