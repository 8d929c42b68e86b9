#include "util/utf8_text.h"

#include <QStringDecoder>

namespace utf8_text {

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace utf8_text
