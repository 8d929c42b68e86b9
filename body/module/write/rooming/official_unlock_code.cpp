/*
 * Derives a short code from a keyed hash of the room number and compares typed text with it.
 * Without a key the code is empty, and matches() refuses an empty code.
 */
#include "module/write/rooming/official_unlock_code.h"

#include "tool/config/app_config.h"

#include <QMessageAuthenticationCode>

#include <utility>

const QString OfficialUnlockCode::alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNPQRSTUVWXYZ");

OfficialUnlockCode::OfficialUnlockCode(QByteArray key)
    : _key(std::move(key))
{ }

OfficialUnlockCode OfficialUnlockCode::ofBuild()
{
    return OfficialUnlockCode(AppConfig::roomUnlockKey().toUtf8());
}

QString OfficialUnlockCode::forRoom(const QString &roomNo) const
{
    return derive(roomNo, _key);
}

QString OfficialUnlockCode::derive(const QString &roomNo, const QByteArray &key)
{
    if (key.isEmpty())
        return {};
    const QByteArray mac = QMessageAuthenticationCode::hash(roomNo.toUtf8(), key, QCryptographicHash::Sha256);
    QString code;
    // The byte is read as unsigned to keep the index from going negative; 200 modulo the 35
    // characters is 25, "Q".
    for (int i = 0; i < length; ++i)
        code += alphabet[quint8(mac[i]) % alphabet.size()];
    return code;
}

bool OfficialUnlockCode::matches(const QString &roomNo, const QString &typed) const
{
    const QString expected = forRoom(roomNo);
    // The comparison is case-sensitive.
    return !expected.isEmpty() && typed.size() == length && typed == expected;
}
