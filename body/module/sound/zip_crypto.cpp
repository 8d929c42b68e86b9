/*
 * Implements the zip stream cipher. The password seeds three running keys; each step derives one
 * masking byte from them and then mixes the plain byte back in. Both directions must therefore
 * pass plain bytes, not encrypted ones, to update() in order, and each call starts a new cipher.
 */
#include "module/sound/zip_crypto.h"

#include <zlib.h>

namespace {

quint32 crcStep(quint32 crc, quint8 byte)
{
    static const z_crc_t *table = get_crc_table();
    return quint32(table[(crc ^ byte) & 0xff]) ^ (crc >> 8);
}

} // namespace

ZipCrypto::ZipCrypto(const QByteArray &password)
    : _keys {0x12345678u, 0x23456789u, 0x34567890u}
{
    for (const char c : password)
        update(quint8(c));
}

void ZipCrypto::update(quint8 byte)
{
    _keys[0] = crcStep(_keys[0], byte);
    _keys[1] = (_keys[1] + (_keys[0] & 0xff)) * 134775813u + 1;
    _keys[2] = crcStep(_keys[2], quint8(_keys[1] >> 24));
}

quint8 ZipCrypto::streamByte() const
{
    // temp is at most 0xffff, so the product fits in 32 bits.
    const quint32 temp = (_keys[2] & 0xffff) | 2;
    return quint8((temp * (temp ^ 1)) >> 8);
}

std::optional<QByteArray> ZipCrypto::decrypt(const QByteArray &password, const QByteArray &raw, quint8 check)
{
    // Exactly 12 bytes are valid and give empty data.
    if (raw.size() < 12)
        return std::nullopt;
    ZipCrypto crypto(password);
    QByteArray plain(raw.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const quint8 p = quint8(raw[i]) ^ crypto.streamByte();
        crypto.update(p);
        plain[i] = char(p);
    }
    if (quint8(plain[11]) != check)
        return std::nullopt;
    return plain.mid(12);
}

QByteArray ZipCrypto::encrypt(const QByteArray &password, const QByteArray &data, quint8 check, quint32 seed)
{
    QByteArray plain(12, Qt::Uninitialized);
    for (int i = 0; i < 11; ++i) {
        // The header bytes follow from the seed alone, so equal arguments give equal output.
        seed = seed * 1103515245u + 12345u;
        plain[i] = char(seed >> 16);
    }
    plain[11] = char(check);
    plain += data;
    ZipCrypto crypto(password);
    QByteArray out(plain.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const quint8 p = quint8(plain[i]);
        out[i] = char(p ^ crypto.streamByte());
        crypto.update(p);
    }
    return out;
}
