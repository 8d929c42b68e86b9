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

void decodeInto(QByteArrayView bytes, QString &out)
{
    // UTF-8 never takes fewer bytes than UTF-16 units.
    out.resize(bytes.size());
    QStringDecoder into = decoder();
    const QChar *end = into.appendToBuffer(out.data(), bytes);
    out.truncate(end - out.constData());
}

} // namespace utf8_text
