#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures as a server or a file holds them, for the tests of pictures from outside.
namespace testkit {

// A real PNG of the size.
inline QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header declares the size, followed by a little of its pixel data: a picture that would
// take width x height x 4 bytes once decoded.
inline QByteArray pngDeclaring(quint32 width, quint32 height)
{
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char(value >> shift));
        return bytes;
    };
    const auto chunk = [&bigEndian](const QByteArray &typeAndData) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : typeAndData) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(~crc);
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR" + bigEndian(width) + bigEndian(height) + QByteArray("\x08\x00\x00\x00\x00", 5))
        + chunk("IDAT" + QByteArray(64, '\0'));
}

} // namespace testkit
