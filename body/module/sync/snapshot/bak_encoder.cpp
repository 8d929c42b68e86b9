/*
 * Writes documents and their attribute values into a snapshot file that BakDecoder can read back.
 * The constructor writes the header, each encode() call appends records behind it, and
 * finishEncode() puts the file in place. Until then everything goes to the temporary copy of a
 * save file, which the destructor discards if finishEncode() was not reached. A failed encode()
 * can leave half a record behind, so finishEncode() must not follow it.
 */
#include "module/sync/snapshot/bak_encoder.h"

#include "entity/po/file_value.h"
#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/file/tagged_value.h"
#include "entity/sync/trash/document_path.h"
#include "module/sync/snapshot/bak_format.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

[[noreturn]] void failEncoding(const QString &message)
{
    throw DocSyncException(SyncErrorCode::operateError, message);
}

} // namespace

BakEncoder::BakEncoder(const QString &file, std::int64_t timestamp)
    : _file(file)
    , _timestamp(timestamp)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !_file.open(QIODevice::WriteOnly))
        failEncoding(QStringLiteral("无法写入快照文件 %1: %2").arg(file, _file.errorString()));
    writeFully(_file, QByteArray(1, char(BakFormat::version)));
    uint32().writeIntoSync(_file, timestamp);
}

BakEncoder::~BakEncoder()
{
    // Does nothing after a successful finishEncode(), because the committed file is no longer
    // open.
    deleteEncode();
}

void BakEncoder::encode(const QList<DocumentClient> &documents, const QList<FillDocumentAttr> &fills)
{
    // The two lists are matched by index, so each document needs its fill at the same position.
    if (documents.size() != fills.size())
        throw DocSyncException(
            SyncErrorCode::queryCountMismatch, SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const DocumentClient &document = documents[i];
        DocumentPath::checkCid(document.cid);
        // The change is stored as the record's 32-bit mask and must name at least one attribute.
        if (document.change <= 0 || document.change > 0xffffffffLL)
            failEncoding(QStringLiteral("文档属性无法写入快照 cid:") + document.cid);
        writeFully(_file, asciiCodec().encode(document.cid) + QByteArray(1, char(document.type)));
        uint32().writeIntoSync(_file, document.change);
        // One value per bit of the mask, lowest bit first.
        QList<DocumentAttrPtr> values = fills[i].attrs;
        std::stable_sort(
            values.begin(), values.end(), [](const DocumentAttrPtr &a, const DocumentAttrPtr &b) {
                // Compared unsigned, so the order matches the one in which the decoder splits the
                // mask.
                return quint64(a->mark()->mask()) < quint64(b->mark()->mask());
            });
        std::int64_t mask = 0;
        for (const DocumentAttrPtr &attr : std::as_const(values))
            mask |= attr->mark()->mask();
        // The decoder expects exactly one value per bit. For change 5, values for bits 1 and 4
        // pass. A second value for bit 4 leaves the mask at 5 but makes three values for two bits,
        // and is refused.
        if (mask != document.change || std::int64_t(values.size()) != qPopulationCount(quint64(mask)))
            failEncoding(QStringLiteral("文档属性无法写入快照 cid:") + document.cid);
        for (const DocumentAttrPtr &attr : std::as_const(values))
            encodeValue(*attr);
    }
}

void BakEncoder::encodeValue(const DocumentAttr &attr)
{
    const QVariant &value = attr.value();
    if (value.typeId() == QMetaType::Bool) {
        writeFully(_file, QByteArray(1, DatFormat::tagBool) + QByteArray(1, value.toBool() ? 1 : 0));
    } else if (isIntegerValue(value)) {
        TaggedValue::writeInt(_file, value.toLongLong());
    } else if (value.typeId() == QMetaType::QString) {
        writeFully(_file, QByteArray(1, DatFormat::tagText));
        // The mark picks the codec, matching what the decoder does from version 3 on.
        TaggedValue::writeBytes(_file, stringCodecOf(*attr.mark()).encode(value.toString()));
    } else if (value.isValid() && value.metaType() == QMetaType::fromType<FileValue>()) {
        encodeFile(value.value<FileValue>().path);
    } else {
        failEncoding(QStringLiteral("未支持的类型"));
    }
}

void BakEncoder::encodeFile(const QString &path)
{
    // The directory is left out; the decoder builds a new path under its own folder.
    const QByteArray name = DocumentPath::fileName(path).toUtf8();
    writeFully(_file, QByteArray(1, DatFormat::tagFile));
    TaggedValue::writeBytes(_file, name);
    // No length follows an empty name, and the decoder stops at the same point.
    if (name.isEmpty())
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        failEncoding(QStringLiteral("无法读取文件 %1: %2").arg(path, in.errorString()));
    const qint64 length = in.size();
    // The length field has 32 bits, so 4294967295 bytes is the largest content it can announce.
    if (length > 0xffffffffLL)
        failEncoding(QStringLiteral("文件过大，无法写入快照: ") + path);
    uint32().writeIntoSync(_file, length);
    // Exactly the announced length: a file that changes meanwhile cannot break the records after it.
    QByteArray buffer(BakFormat::copyChunk, Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < length) {
        const qint64 got = in.read(buffer.data(), std::min(BakFormat::copyChunk, length - copied));
        // The file became shorter than the length already written. Carrying on would make the
        // decoder take the following records for content, so the whole snapshot fails.
        if (got <= 0)
            failEncoding(QStringLiteral("文件读取不完整 %1").arg(path));
        writeFully(_file, QByteArray::fromRawData(buffer.constData(), got));
        copied += got;
    }
}

void BakEncoder::finishEncode()
{
    // A second call, or one after deleteEncode(), has nothing left to commit.
    if (!_file.isOpen())
        return;
    const QString failure = SafeSave::commit(_file);
    if (!failure.isEmpty())
        failEncoding(QStringLiteral("快照文件写入失败 %1: %2").arg(_file.fileName(), failure));
}

void BakEncoder::deleteEncode()
{
    // Cancelling leaves the save file open, which is why a commit follows to close it. A snapshot
    // already at the target path stays as it was.
    if (_file.isOpen())
        _file.cancelWriting();
    if (_file.isOpen())
        _file.commit(); // a cancelled save file only discards its temporary copy
}
