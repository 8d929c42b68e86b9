/*
 * Hashes bytes with MD5; text is first encoded, then takes the same path.
 */
#include "util/cryptos.h"

#include <QCryptographicHash>

QString Cryptos::md5Text(const QString &text)
{
    return md5Data(text.toUtf8());
}

QString Cryptos::md5Data(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}
