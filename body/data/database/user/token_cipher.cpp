/*
 * Loads or makes the 32-byte key of the account tokens, then seals and opens single text values
 * with it through OpenSSL. The constructor settles the key once; protect and unprotect read it
 * later and keep no other state. Both rely on one layout, nonce, cipher text, tag, so a change on
 * one side has to be made on the other.
 */
#include "data/database/user/token_cipher.h"

#include "util/app_exception.h"
#include "util/damaged_file.h"
#include "util/safe_save.h"
#include "util/utf8_text.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString prefix = QStringLiteral("enc1:");
// Twelve bytes is the nonce length GCM takes by default, so no call sets it.
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size) != 1)
        throw AppException(QStringLiteral("生成随机数失败"));
    return bytes;
}

} // namespace

// A file of 32 bytes is taken as the key; one of another size, say 31 or 0, is moved aside and
// replaced.
TokenCipher::TokenCipher(const QString &keyFile)
{
    QFile file(keyFile);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("无法读取账号密钥文件"));
        _key = file.readAll();
        if (_key.size() == 32)
            return;
        file.close();
        // Not a key: it goes aside, never overwritten, and a new key takes its place.
        _keptAside = DamagedFile::keepAside(keyFile);
        if (_keptAside.isEmpty())
            throw AppException(QStringLiteral("账号密钥文件已损坏且无法另存：") + keyFile);
    }
    _key = randomBytes(32);
    // Written before any token is protected: should this fail, the throw keeps tokens from being
    // stored under a key that was not saved.
    const QString failure = SafeSave::write(keyFile, _key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failure.isEmpty()) {
        _key.clear();
        throw AppException(QStringLiteral("无法写入账号密钥文件：") + failure);
    }
}

bool TokenCipher::isProtected(const QString &stored)
{
    return stored.startsWith(prefix);
}

QString TokenCipher::protect(const QString &plain) const
{
    // An empty text gets no prefix, so isUnreadable can take an empty result for a prefixed value
    // as a failure to open it.
    if (plain.isEmpty() || !isReady())
        return plain;
    const QByteArray input = plain.toUtf8();
    // A fresh nonce per call: GCM loses its protection when a nonce repeats under one key.
    const QByteArray nonce = randomBytes(nonceSize);
    QByteArray output(input.size(), Qt::Uninitialized);
    QByteArray tag(tagSize, Qt::Uninitialized);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    const auto *key = reinterpret_cast<const unsigned char *>(_key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(output.data()), &length,
               reinterpret_cast<const unsigned char *>(input.constData()), int(input.size()))
            != 1
        || EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(output.data()) + length, &length)
            != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1) {
        throw AppException(QStringLiteral("账号数据加密失败"));
    }
    // A token of 40 bytes gives 12 + 40 + 16 = 68 bytes, 92 base64 characters and, with the
    // prefix, 97.
    return prefix + QString::fromLatin1((nonce + output + tag).toBase64());
}

QString TokenCipher::unprotect(const QString &stored) const
{
    if (!isProtected(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1());
    // Below 28 bytes the body length computed next would be negative.
    if (!isReady() || raw.size() < nonceSize + tagSize)
        return {};
    const QByteArray nonce = raw.left(nonceSize);
    const QByteArray body = raw.mid(nonceSize, raw.size() - nonceSize - tagSize);
    QByteArray tag = raw.right(tagSize);
    QByteArray output(body.size(), Qt::Uninitialized);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    const auto *key = reinterpret_cast<const unsigned char *>(_key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The tag has to be set before the final call, which checks it; until that succeeds the output
    // is unverified and is not returned.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(output.data()), &length,
               reinterpret_cast<const unsigned char *>(body.constData()), int(body.size()))
            != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(output.data()) + length, &length)
            != 1) {
        return {};
    }
    return utf8_text::decode(output);
}
