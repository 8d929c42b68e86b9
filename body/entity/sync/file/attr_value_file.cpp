/*
 * Writes one attribute value to a file as a tag followed by its payload, and reads it back by
 * branching on that tag. Both directions must agree on the layout: a file value is its name, then
 * a length and the content, with the last two left out when the name is empty. Output goes through
 * QSaveFile, so the target is replaced only at commit and an earlier failure leaves the old file
 * in place. Failures found here are raised as DocSyncException with operateError.
 */
#include "entity/sync/file/attr_value_file.h"

#include "entity/po/file_value.h"
#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/file/tagged_value.h"
#include "entity/sync/trash/document_path.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// File contents are copied in pieces of this many bytes, so a large file is never held in memory
// whole.
constexpr qint64 valueChunk = 10240;

[[noreturn]] void failAttrFile(const QString &message)
{
    throw DocSyncException(SyncErrorCode::operateError, message);
}

// Every byte is part of the value: a leading U+FEFF is text, not a byte-order mark.
QString strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of being kept for a next
    // call.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        failAttrFile(QStringLiteral("UTF-8格式错误"));
    }
    return text;
}

void openForWrite(QSaveFile &file)
{
    // The folder has to exist before open, because QSaveFile creates its temporary file next to
    // the target.
    if (!QDir().mkpath(QFileInfo(file.fileName()).path()) || !file.open(QIODevice::WriteOnly)) {
        failAttrFile(QStringLiteral("无法写入文件 %1: %2").arg(file.fileName(), file.errorString()));
    }
}

void commit(QSaveFile &file)
{
    const QString failure = SafeSave::commit(file);
    if (!failure.isEmpty()) {
        failAttrFile(QStringLiteral("无法写入文件 %1: %2").arg(file.fileName(), failure));
    }
}

} // namespace

void AttrValueFile::encodeValueToFile(const QVariant &value, const QString &path)
{
    QSaveFile out(path);
    const bool isBool = value.typeId() == QMetaType::Bool;
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isFile = value.metaType() == QMetaType::fromType<FileValue>();
    // Refused before openForWrite, so an unsupported value creates no folder and no file.
    if (!isBool && !isText && !isFile && !isIntegerValue(value)) {
        failAttrFile(QStringLiteral("未支持的类型"));
    }
    openForWrite(out);
    if (isBool) {
        writeFully(out, QByteArray(1, DatFormat::tagBool) + QByteArray(1, value.toBool() ? 1 : 0));
    } else if (isText) {
        writeFully(out, QByteArray(1, DatFormat::tagText));
        TaggedValue::writeBytes(out, value.toString().toUtf8());
    } else if (isFile) {
        const QString source = value.value<FileValue>().path;
        const QByteArray name = DocumentPath::fileName(source).toUtf8();
        writeFully(out, QByteArray(1, DatFormat::tagFile));
        TaggedValue::writeBytes(out, name);
        // An empty name ends the value here; decodeValueFromFile stops at the same point and
        // expects no length.
        if (!name.isEmpty()) {
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly)) {
                failAttrFile(QStringLiteral("无法读取文件 %1: %2").arg(source, in.errorString()));
            }
            // The size is read once and written ahead of the content, so exactly that many bytes
            // must follow. A source that grows meanwhile is cut at this length, and one that
            // shrinks fails below.
            const qint64 length = in.size();
            uint32().writeIntoSync(out, length);
            qint64 copied = 0;
            while (copied < length) {
                // The last read is limited to what is left: 25000 bytes are copied as 10240, 10240
                // and 4520.
                const QByteArray chunk = in.read(std::min(valueChunk, length - copied));
                if (chunk.isEmpty()) {
                    failAttrFile(QStringLiteral("文件读取不完整 %1").arg(source));
                }
                writeFully(out, chunk);
                copied += chunk.size();
            }
        }
    } else {
        TaggedValue::writeInt(out, value.toLongLong());
    }
    commit(out);
}

QVariant AttrValueFile::decodeValueFromFile(const QString &path, const QString &fileFolder)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        failAttrFile(QStringLiteral("无法读取文件 %1: %2").arg(path, in.errorString()));
    }
    const char tag = TaggedValue::readChecked(in, 1).at(0);
    // Booleans are tested first because their tag also has a fixed payload size and would
    // otherwise come back as an integer.
    if (tag == DatFormat::tagBool) {
        return QVariant(TaggedValue::readInt(in, tag) == 1);
    }
    if (TaggedValue::payloadSize(tag) > 0) {
        return QVariant(qlonglong(TaggedValue::readInt(in, tag)));
    }
    if (tag == DatFormat::tagText) {
        return QVariant(strictUtf8(TaggedValue::readBytes(in)));
    }
    if (tag != DatFormat::tagFile) {
        // The cast through quint8 shows the tag as 0 to 255, never as a negative char.
        failAttrFile(QStringLiteral("未识别的类型:%1").arg(int(quint8(tag))));
    }
    const QString name = DocumentPath::fileName(strictUtf8(TaggedValue::readBytes(in)));
    if (name.isEmpty()) {
        return QVariant::fromValue(FileValue {});
    }
    // The name was read from the file and is about to become part of a path, so it is checked
    // before the join.
    DocumentPath::checkPlainName(name);
    const qint64 length = uint32().readIntoSync(in);
    // Checking the stored length before the target is opened means a refusal here leaves no output
    // file.
    TaggedValue::checkRemaining(in, length);
    QSaveFile out(DocumentPath::join({fileFolder, name}));
    openForWrite(out);
    qint64 copied = 0;
    while (copied < length) {
        const QByteArray chunk = in.read(std::min(valueChunk, length - copied));
        if (chunk.isEmpty()) {
            break;
        }
        writeFully(out, chunk);
        copied += chunk.size();
    }
    commit(out);
    // The returned path is the target's own name, not that of QSaveFile's temporary file.
    return QVariant::fromValue(FileValue {out.fileName()});
}
