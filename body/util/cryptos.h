#pragma once

#include <QByteArray>
#include <QString>

// MD5 digests as 32 lower-case hexadecimal characters.
class Cryptos
{
public:
    // Digest of the UTF-8 bytes of the text.
    static QString md5Text(const QString &text);
    static QString md5Data(const QByteArray &data);
};
