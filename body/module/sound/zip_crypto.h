#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// The traditional zip encryption ("ZipCrypto") of entries in a password-protected zip archive. The
// minizip of the platform may be built without it, so archives are read and written raw and the
// entry bytes pass through here.
class ZipCrypto
{
public:
    explicit ZipCrypto(const QByteArray &password);

    // Decrypts an entry's raw bytes (12-byte header, then data) and returns the data; nothing when
    // the header's check byte differs from `check` (a wrong password, almost always).
    static std::optional<QByteArray> decrypt(const QByteArray &password, const QByteArray &raw, quint8 check);
    // Encrypts data with the 12-byte header whose last byte is `check` (the high byte of the
    // entry's CRC); `seed` fills the rest of the header.
    static QByteArray encrypt(const QByteArray &password, const QByteArray &data, quint8 check, quint32 seed);

private:
    void update(quint8 byte);
    quint8 streamByte() const;

    std::array<quint32, 3> _keys;
};
