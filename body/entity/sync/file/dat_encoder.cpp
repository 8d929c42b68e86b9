/*
 * Writes a package front to back into one open file: the constructor lays down the header,
 * encodeUpdateRegion() appends records, and encodeDeleteRegion(), where used, follows them.
 * finishEncode() then closes the file and settles lengthBeforeDelete(). The file position doubles
 * as the measure for record sizes and for the size limit. A failure throws and leaves the partly
 * written file in place until deleteEncode() removes it.
 */
#include "entity/sync/file/dat_encoder.h"

#include "entity/po/file_value.h"
#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/file/tagged_value.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/document_path.h"
#include "util/bsdiff/bsdiff.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

[[noreturn]] void failEncoding(const QString &message)
{
    throw DocSyncException(SyncErrorCode::operateError, message);
}

const StringCodec &encoderCodecOf(const AttrMark &mark)
{
    if (const auto *text = dynamic_cast<const StringAttrMark *>(&mark)) {
        return text->stringCodec();
    }
    return utf16LeCodec();
}

// Copies in chunks, so a large file is not held in memory whole: a length of 250000 goes as
// 102400, 102400 and 45200 bytes. An empty read before `length` is reached throws, since a short
// copy would shift whatever follows it.
void copyFrom(QIODevice &out, QIODevice &in, qint64 length, const QString &source)
{
    qint64 copied = 0;
    while (copied < length) {
        const QByteArray chunk = in.read(std::min(DatFormat::copyChunk, length - copied));
        if (chunk.isEmpty()) {
            failEncoding(QStringLiteral("文件读取不完整 %1").arg(source));
        }
        writeFully(out, chunk);
        copied += chunk.size();
    }
}

} // namespace

DatEncoder::DatEncoder(const QString &deviceId, const QString &filePath, std::int64_t sequence, bool isIntact)
    : _file(filePath)
    , _sequence(sequence)
    , _isIntact(isIntact)
{
    // Checked before the file is opened, so a bad id does not truncate a package already at that
    // path.
    if (deviceId.size() != 32) {
        failEncoding(QStringLiteral("设备ID必须是32个字符"));
    }
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failEncoding(QStringLiteral("无法写入同步包 %1: %2").arg(filePath, _file.errorString()));
    }
    // The header adds up to 41 bytes: 1 for the version, 32 for the device id, 4 for the sequence
    // and 4 for the flags.
    writeFully(_file, QByteArray(1, char(DatFormat::version)) + asciiCodec().encode(deviceId));
    uint32().writeIntoSync(_file, sequence);
    uint32().writeIntoSync(_file, isIntact ? DatFormat::flagIntact : 0);
}

DatEncoder::~DatEncoder() = default;

void DatEncoder::encodeUpdateRegion(const QString &diffPath, const QList<DocumentClient *> &documents,
    const QList<QList<DocumentAttrPtr>> &attrs, std::optional<qint64> sizeLimit)
{
    if (attrs.size() != documents.size()) {
        throw DocSyncException(
            SyncErrorCode::queryCountMismatch, SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
    }
    for (qsizetype i = 0; i < documents.size(); ++i) {
        DocumentClient &doc = *documents[i];
        DocumentPath::checkCid(doc.cid);
        const qint64 start = _file.pos();
        const QByteArray chain = asciiCodec().encode(doc.chain);
        writeFully(_file, asciiCodec().encode(doc.cid) + QByteArray(1, char(doc.type)));
        TaggedValue::writeBytes(_file, chain);
        if (doc.change == -2) {
            DiffBaseFile::removeBase(diffPath, doc.cid);
        } else {
            // The reader takes the values in ascending bit order, one per bit.
            QList<DocumentAttrPtr> values = attrs[i];
            // The comparison is unsigned: masks 4, 1, 2 go out as 1, 2, 4, and a negative mask
            // lands last, where the check below refuses it.
            std::stable_sort(
                values.begin(), values.end(), [](const DocumentAttrPtr &a, const DocumentAttrPtr &b) {
                    return quint64(a->mark()->mask()) < quint64(b->mark()->mask());
                });
            std::int64_t mask = 0;
            for (const DocumentAttrPtr &attr : values) {
                const std::int64_t bit = attr->mark()->mask();
                // The masks merge into one 32-bit field (1, 2 and 4 give 7), so a mask that is
                // zero, negative, too wide or overlapping an earlier one could not be read back.
                if (bit <= 0 || bit > 0xffffffffLL || (mask & bit)) {
                    failEncoding(QStringLiteral("文档属性无法写入同步包:") + attr->mark()->key());
                }
                mask |= bit;
            }
            uint32().writeIntoSync(_file, mask);
            for (const DocumentAttrPtr &attr : values) {
                encodeValue(diffPath, doc.cid, *attr);
            }
        }
        // With size 500 and a record of 120 bytes, the document's size becomes 620, but 120 in an
        // intact package.
        const qint64 length = _file.pos() - start;
        if (doc.change == -2) {
            doc.setDocumentSize(doc.size + length);
            _deletedSize += doc.size;
        } else if (_isIntact) {
            doc.setDocumentSize(length);
        } else {
            doc.setDocumentSize(doc.size + length);
        }
        // The position counts from the start of the file, so the header and earlier calls use up
        // the limit too. Exactly the limit still passes.
        if (sizeLimit && _file.pos() > *sizeLimit) {
            throw AppException(QStringLiteral("sizeLimit"));
        }
    }
}

// The variant's type picks the tag; the mark then decides on codec and patching. An invalid
// variant or an unlisted type throws.
void DatEncoder::encodeValue(const QString &diffPath, const QString &cid, const DocumentAttr &attr)
{
    const AttrMark &mark = *attr.mark();
    const QVariant &value = attr.value();
    const bool diff = mark.diffTransfer() && !_isIntact;
    if (value.typeId() == QMetaType::Bool) {
        writeFully(_file, QByteArray(1, DatFormat::tagBool) + QByteArray(1, value.toBool() ? 1 : 0));
    } else if (isIntegerValue(value)) {
        TaggedValue::writeInt(_file, value.toLongLong());
    } else if (value.typeId() == QMetaType::QString) {
        const QByteArray bytes = encoderCodecOf(mark).encode(value.toString());
        writeFully(_file, QByteArray(1, DatFormat::tagText));
        if (diff) {
            encodeDiffBytes(diffPath, cid, mark.mask(), bytes);
        } else {
            TaggedValue::writeBytes(_file, bytes);
        }
    } else if (value.isValid() && value.typeId() == qMetaTypeId<FileValue>()) {
        const QString source = value.value<FileValue>().path;
        const QByteArray name = DocumentPath::fileName(source).toUtf8();
        writeFully(_file, QByteArray(1, DatFormat::tagFile));
        TaggedValue::writeBytes(_file, name);
        // An empty name ends the value here, with no content field after the zero length.
        if (name.isEmpty()) {
            return;
        }
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            failEncoding(QStringLiteral("无法读取文件 %1: %2").arg(source, in.errorString()));
        }
        // Patching needs the whole content in memory; other files are streamed. Without a patch
        // both branches give the same layout, a 32-bit length and the bytes.
        if (mark.diffTransfer()) {
            const QByteArray content = readExactly(in, in.size());
            if (diff) {
                encodeDiffBytes(diffPath, cid, mark.mask(), content);
            } else {
                TaggedValue::writeBytes(_file, content);
            }
        } else {
            const qint64 length = in.size();
            uint32().writeIntoSync(_file, length);
            copyFrom(_file, in, length, source);
        }
    } else {
        failEncoding(QStringLiteral("未支持的类型"));
    }
}

// Writes a patch or the full bytes, then 32 characters in either case: the hex MD5 of the base the
// patch applies to, or the intact marker. The new bytes go to the stage folder, so the base copy
// stays unchanged until the commit.
void DatEncoder::encodeDiffBytes(
    const QString &diffPath, const QString &cid, std::int64_t mask, const QByteArray &bytes)
{
    if (const std::optional<QByteArray> base = DiffBaseFile::readBase(diffPath, cid, mask)) {
        TaggedValue::writeBytes(_file, bsdiff(*base, bytes));
        writeFully(_file, QCryptographicHash::hash(*base, QCryptographicHash::Md5).toHex());
    } else {
        TaggedValue::writeBytes(_file, bytes);
        writeFully(_file, DatFormat::intactMarker());
    }
    _stagedFiles.append(DiffBaseFile::stage(diffPath, cid, mask, bytes));
}

void DatEncoder::encodeDeleteRegion(const QString &trashPath)
{
    QFile trash(trashPath);
    if (!trash.exists()) {
        return;
    }
    if (!trash.open(QIODevice::ReadOnly)) {
        failEncoding(QStringLiteral("无法读取回收记录: %1").arg(trash.errorString()));
    }
    // Noted before the marker, so it covers the header and records alone. Without a trash log it
    // stays unset, and finishEncode() uses the file's full size.
    _lengthBeforeDelete = _file.pos();
    writeFully(_file, DatFormat::deleteMarker());
    copyFrom(_file, trash, trash.size(), trashPath);
}

void DatEncoder::finishEncode()
{
    if (!_file.isOpen()) {
        return;
    }
    const bool flushed = _file.flush();
    if (!_lengthBeforeDelete) {
        _lengthBeforeDelete = _file.size();
    }
    // Taken before close(), which clears the device's error text.
    const QString error = _file.errorString();
    _file.close();
    if (!flushed) {
        failEncoding(QStringLiteral("同步包写入失败: %1").arg(error));
    }
}

void DatEncoder::deleteEncode()
{
    _file.close();
    _file.remove();
}
