#include "util/utf8_text.h"

#include <QStringDecoder>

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

} // namespace utf8_text
