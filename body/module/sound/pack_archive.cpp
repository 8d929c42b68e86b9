/*
 * Writes a zip from entries held in memory. Each file entry is checksummed, deflated and, given a
 * password, encrypted here, and then passed to the zip library in raw mode, which stores the bytes
 * unchanged. The library therefore has to be told the original size and checksum when an entry is
 * closed.
 */
#include "module/sound/pack_archive.h"

#include "module/sound/zip_crypto.h"

#include <QFile>

#include <zip.h>
#include <zlib.h>

namespace {

QByteArray deflateRaw(const QByteArray &data)
{
    z_stream stream {};
    // Negative window bits give a bare deflate stream without zlib header and checksum, as zip
    // entries hold it.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The buffer has the worst-case size, so a single call with Z_FINISH can complete the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

bool writePackArchive(
    const QString &path, const QList<QPair<QString, QByteArray>> &entries, const QByteArray &password)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    quint32 seed = 0x2545f491u;
    for (const auto &[name, bytes] : entries) {
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
        const bool folder = name.endsWith(QLatin1Char('/'));
        QByteArray stored = folder ? QByteArray() : deflateRaw(bytes);
        const bool encrypted = !folder && !password.isEmpty();
        // Encryption follows compression, since encrypted bytes hardly shrink. The top byte of the
        // checksum is handed over as the check value for the password, and the seed moves on for
        // each encrypted entry.
        if (encrypted)
            stored = ZipCrypto::encrypt(password, stored, quint8(crc >> 24), seed += 0x9e3779b9u);
        zip_fileinfo info {};
        const QByteArray utf8 = name.toUtf8();
        // After a failure the remaining library calls are skipped. The 1 after the level selects
        // raw mode, and the later flag marks the entry as encrypted.
        ok = ok
            && zipOpenNewFileInZip4_64(zip, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                   folder ? 0 : Z_DEFLATED, Z_BEST_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr,
                   0, 0, encrypted ? 1 : 0, 0)
                == ZIP_OK;
        ok = ok
            && (stored.isEmpty()
                || zipWriteInFileInZip(zip, stored.constData(), unsigned(stored.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZipRaw64(zip, ZPOS64_T(bytes.size()), crc) == ZIP_OK;
    }
    // zipClose stands first so that it runs, and releases the handle, even when an entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
