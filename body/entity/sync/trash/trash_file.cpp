/*
 * Keeps a log of deletion records whose length stands behind their text, so reading starts at the
 * end of the file. appendTrashFile gets the text from entryText and adds the tail; parseTrashFile
 * hands the whole file to walkRecords, which steps back tail by tail and decodes each text with
 * parseEntries. Cids are checked both when written and when read. Damage is found only on reaching
 * it: newer records have been delivered by then.
 */
#include "entity/sync/trash/trash_file.h"

#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/trash/document_path.h"

#include <QFile>

namespace {

constexpr qint64 recordTail = 8;
// Must equal the length checkCid accepts: parseEntries cuts the cid from the type at this
// position, with no separator between them.
constexpr int trashCidLength = 32;
constexpr int maxTypedLevel = 2;

[[noreturn]] void damaged(const QString &what)
{
    throw DocSyncException(SyncErrorCode::operateError, QStringLiteral("回收记录已损坏:") + what);
}

} // namespace

QByteArray TrashFile::entryText(const QList<DocumentClient> &deleted)
{
    QByteArray text;
    for (const DocumentClient &doc : deleted) {
        DocumentPath::checkCid(doc.cid);
        if (!text.isEmpty()) {
            text += ',';
        }
        // Loses nothing: checkCid has let only ASCII through.
        text += doc.cid.toLatin1();
        if (doc.level <= maxTypedLevel) {
            text += QByteArray::number(doc.type);
        }
    }
    return text;
}

QList<DocumentIdentity> TrashFile::parseEntries(const QByteArray &text)
{
    QList<DocumentIdentity> entries;
    // Splitting an empty text would give one empty piece, which checkCid refuses; a record without
    // entries is valid.
    if (text.isEmpty()) {
        return entries;
    }
    const QString decoded = asciiCodec().decode(text);
    for (QStringView piece : QStringView(decoded).split(u',')) {
        DocumentIdentity entry;
        entry.cid = piece.left(trashCidLength).toString();
        DocumentPath::checkCid(entry.cid);
        // Nothing after the cid means no type was written, and entry.type keeps its default.
        if (piece.size() > trashCidLength) {
            bool ok = false;
            entry.type = piece.mid(trashCidLength).toInt(&ok);
            if (!ok) {
                damaged(QStringLiteral("类型不是数字"));
            }
        }
        entries.append(entry);
    }
    return entries;
}

void TrashFile::appendTrashFile(
    const QString &path, std::int64_t sequence, const QList<DocumentClient> &deleted)
{
    const QByteArray text = entryText(deleted);
    QByteArray record = text;
    record.resize(text.size() + recordTail);
    auto *tail = reinterpret_cast<unsigned char *>(record.data() + text.size());
    Uint32::encode(text.size(), tail);
    Uint32::encode(sequence, tail + 4);

    // Unbuffered, so a failed write leaves nothing behind to be written later.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        throw DocSyncException(
            SyncErrorCode::operateError, QStringLiteral("无法打开回收记录:") + file.errorString());
    }
    // Records are read from the end: a record cut short (a full disk) would hide every later one.
    const qint64 before = file.size();
    if (file.write(record) != record.size()) {
        // Copied before the resize, which can replace the error text.
        const QString reason = file.errorString();
        file.resize(before);
        throw DocSyncException(SyncErrorCode::operateError, QStringLiteral("回收记录写入失败:") + reason);
    }
}

void TrashFile::parseTrashFile(const QString &path, const RecordCallback &callback)
{
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw DocSyncException(
            SyncErrorCode::operateError, QStringLiteral("无法打开回收记录:") + file.errorString());
    }
    walkRecords(file, 0, file.size(), [&](std::int64_t sequence, const QList<DocumentIdentity> &entries) {
        callback(sequence, entries);
        return true;
    });
}

void TrashFile::walkRecords(QIODevice &file, qint64 begin, qint64 end, const RecordVisitor &visitor)
{
    // Two records of one cid and a one-digit type take 33 + 8 bytes each. From end 82 the tail is
    // at 74 and the text at 41, which becomes the next end; the second text starts at 0 and the
    // walk stops. Even an empty text moves end back by 8.
    while (end > begin) {
        if (end - begin < recordTail) {
            damaged(QStringLiteral("记录不完整"));
        }
        file.seek(end - recordTail);
        const QByteArray tail = readExactly(file, recordTail);
        const auto *bytes = reinterpret_cast<const unsigned char *>(tail.constData());
        const qint64 length = Uint32::decode(bytes);
        const std::int64_t sequence = Uint32::decode(bytes + 4);
        // Checked before the seek, so start cannot fall below begin and a wrong length cannot
        // reach outside the range.
        if (length > end - recordTail - begin) {
            damaged(QStringLiteral("记录长度超出文件"));
        }
        const qint64 start = end - recordTail - length;
        file.seek(start);
        const QList<DocumentIdentity> entries = parseEntries(readExactly(file, length));
        if (!visitor(sequence, entries)) {
            return;
        }
        end = start;
    }
}
