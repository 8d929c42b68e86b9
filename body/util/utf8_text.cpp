/*
 * Decodes with a new stateless decoder for each call, and checks validity separately by walking
 * the bytes up to the first ill-formed sequence.
 */
#include "util/utf8_text.h"

#include <QStringDecoder>

#include <cstdint>
#include <unicode/utf8.h>

namespace utf8_text {

namespace {

QStringDecoder decoder()
{
    return QStringDecoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

} // namespace

QString decode(QByteArrayView bytes)
{
    return decoder().decode(bytes);
}

bool isValid(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        // Moves i past the sequence itself; c turns negative for an ill-formed or cut-off one.
        U8_NEXT(s, i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace utf8_text
