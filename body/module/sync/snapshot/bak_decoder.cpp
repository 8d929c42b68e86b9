/*
 * Turns a snapshot file back into document records. The constructor reads the header, a version
 * byte and a timestamp; after it each record holds a cid, a type byte, a 32-bit attribute mask and
 * one tagged value per set bit. decode() repeats decodeNext() until the end, and decodeNext()
 * leaves text and file contents to readValue() and readFile(). All of them move the one file
 * position, so records come out strictly in order, and a decoder whose record failed must not be
 * read further.
 */
#include "module/sync/snapshot/bak_decoder.h"

#include "entity/po/file_value.h"
#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/short_read_exception.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/error/validate_exception.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/file/tagged_value.h"
#include "entity/sync/trash/document_path.h"
#include "module/sync/snapshot/bak_format.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw DocSyncException(SyncErrorCode::operateError, message);
}

[[noreturn]] void failTruncated()
{
    fail(QStringLiteral("快照文件不完整"));
}

[[noreturn]] void failUnknownTag(int tag)
{
    fail(QStringLiteral("未识别的类型:%1").arg(tag));
}

// Whether a value of the tag may stand for an attribute of the mark's kind.
bool fits(int tag, AttrMark::Kind kind)
{
    // The integer tags are interchangeable, because the tag tells how the number was stored and
    // not which attribute it belongs to. A document reference arrives as text, since a snapshot
    // holds the cid in place of a local id.
    switch (tag) {
    case DatFormat::tagBool:
    case DatFormat::tagUint32:
    case DatFormat::tagUint64:
    case DatFormat::tagInt32:
    case DatFormat::tagInt64:
        return kind == AttrMark::Kind::Int;
    case DatFormat::tagText:
        return kind == AttrMark::Kind::String || kind == AttrMark::Kind::DocumentId;
    case DatFormat::tagFile:
        return kind == AttrMark::Kind::File;
    default:
        return false;
    }
}

// A value its attribute's mark refuses is refused with the mark's own words and the document's cid:
// restoring it would store what every later snapshot refuses. References are checked once they are
// ids again.
void checkValue(const QString &cid, const AttrMark &mark, const QVariant &value)
{
    if (mark.mappingCid())
        return;
    try {
        mark.validate(value);
    } catch (const ValidateException &refused) {
        throw ValidateException(QStringLiteral("快照文件无法恢复：%1（文档%2）").arg(refused.message(), cid));
    }
}

} // namespace

BakDecoder::BakDecoder(const QString &file)
    : _file(file)
{
    if (!_file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取快照文件 %1: %2").arg(file, _file.errorString()));
    _fileLength = _file.size();
    // Checked before the first read, because the constructor does not turn a ShortReadException
    // into the error for an incomplete file as decodeNext() does.
    if (_fileLength < BakFormat::headerSize)
        failTruncated();
    // The cast to quint8 matters where char is signed: a byte of 0xFF would otherwise become -1
    // and pass the version test below.
    _version = quint8(TaggedValue::readChecked(_file, 1).at(0));
    if (_version > BakFormat::version)
        fail(QStringLiteral("APP版本过低，不支持该快照文件"));
    _timestamp = uint32().readIntoSync(_file);
}

BakDecoder::~BakDecoder() = default;

void BakDecoder::closeDecoder()
{
    _file.close();
}

QList<qint64> BakDecoder::_splitBits(qint64 mask)
{
    QList<qint64> bits;
    quint64 rest = quint64(mask);
    while (rest != 0) {
        // The two's complement isolates the lowest set bit, and rest & (rest - 1) clears it. For
        // mask 22 (binary 10110) the rounds give 2, 4 and 16. Working unsigned keeps a set top bit
        // from being treated as a sign.
        const quint64 lowest = rest & (~rest + 1);
        bits.append(qint64(lowest));
        rest &= rest - 1;
    }
    return bits;
}

// A remainder shorter than a cid gives an empty string. The text is not checked here, so it must
// not go into a path before decodeNext() has accepted the record.
QString BakDecoder::peekCid()
{
    const qint64 at = _file.pos();
    const QByteArray head = _file.peek(BakFormat::cidSize);
    _file.seek(at);
    return head.size() == BakFormat::cidSize ? asciiCodec().decode(head) : QString();
}

// Asks the callback once per type and keeps the answer. The reference points into the hash, where
// a later insertion can move it, so it is used for no longer than one record.
const QMap<qint64, AttrMarkPtr> &BakDecoder::marksOf(int type, const MarkMapOf &markMapOf)
{
    auto found = _marks.find(type);
    if (found == _marks.end())
        found = _marks.insert(type, markMapOf(type));
    return *found;
}

// Records handed on before a failure are not taken back; the caller has to deal with them and with
// the files already extracted.
void BakDecoder::decode(const QString &decodeFolder, const DocumentCallback &callback, const LevelOf &levelOf,
    const MarkMapOf &markMapOf)
{
    while (!atEnd())
        callback(decodeNext(decodeFolder, levelOf, markMapOf));
}

DocumentSpecialClient BakDecoder::decodeNext(
    const QString &decodeFolder, const LevelOf &levelOf, const MarkMapOf &markMapOf)
{
    try {
        const QString cid = asciiCodec().decode(TaggedValue::readChecked(_file, BakFormat::cidSize));
        DocumentPath::checkCid(cid);
        const int type = quint8(TaggedValue::readChecked(_file, 1).at(0));
        const qint64 mask = uint32().readIntoSync(_file);
        const QMap<qint64, AttrMarkPtr> &marks = marksOf(type, markMapOf);
        QList<DocumentAttrPtr> attrs;
        // The file names no attribute beside a value, so the order alone assigns it: with mask 5
        // the first value belongs to bit 1 and the second to bit 4. A reader that skipped one
        // value would misread the rest.
        for (const qint64 bit : _splitBits(mask)) {
            // The file ended although the mask still promises values. Real tags are read as 0 to
            // 255, so -1 cannot be mistaken for one.
            if (atEnd())
                failUnknownTag(-1);
            const int tag = quint8(TaggedValue::readChecked(_file, 1).at(0));
            const AttrMarkPtr mark = marks.value(bit);
            if (!mark)
                fail(QStringLiteral("APP版本过低，请升级到最新版本"));
            // Comes before the kind check, which would also refuse an unknown tag but report it as
            // a mismatched value type.
            if (TaggedValue::payloadSize(char(tag)) < 0 && tag != DatFormat::tagText
                && tag != DatFormat::tagFile)
                failUnknownTag(tag);
            if (!fits(tag, mark->kind()))
                fail(QStringLiteral("快照文件已损坏：属性%1的值类型不符").arg(mark->key()));
            QVariant value = readValue(decodeFolder, cid, *mark, tag);
            // Must see the text as it was read, so it runs before the text is emptied below.
            checkValue(cid, *mark, value);
            // Only checked: the text was read for its check alone.
            if (decodeFolder.isEmpty() && !mark->mappingCid() && value.typeId() == QMetaType::QString)
                value = QString();
            attrs.append(mark->documentAttr(value));
        }
        // Attributes added to the type after the snapshot was written take their defaults.
        for (const AttrMarkPtr &mark : marks) {
            // The record's mask stays as the file had it: with marks 1, 2 and 4 and a mask of 3,
            // attribute 4 is added with its default, yet the mask passed on is still 3.
            const bool present = std::any_of(attrs.begin(), attrs.end(),
                [&mark](const DocumentAttrPtr &attr) { return *attr->mark() == *mark; });
            if (present)
                continue;
            if (!mark->hasDefaultValue())
                throw DocSyncException(
                    SyncErrorCode::documentAttrMissing, QStringLiteral("缺少文档属性") + mark->key());
            attrs.append(mark->documentAttr(mark->defaultValue()));
        }
        return DocumentSpecialClient::fromFile(
            cid, type, mask, QString(), 0, levelOf(type), 0, std::move(attrs));
    } catch (const ShortReadException &) {
        failTruncated();
    }
}

QVariant BakDecoder::readValue(const QString &decodeFolder, const QString &cid, const AttrMark &mark, int tag)
{
    // A boolean stands for an integer attribute (the only kind it fits): its row holds 1 or 0.
    if (tag == DatFormat::tagBool)
        return QVariant(qlonglong(TaggedValue::readInt(_file, char(tag)) == 1 ? 1 : 0));
    if (tag != DatFormat::tagText && tag != DatFormat::tagFile)
        return QVariant(qlonglong(TaggedValue::readInt(_file, char(tag))));
    if (tag == DatFormat::tagFile)
        return readFile(decodeFolder, cid, mark);
    const qint64 length = uint32().readIntoSync(_file);
    const QByteArray bytes = TaggedValue::readChecked(_file, length);
    // From version 3 on the attribute decides how its text is encoded; older files hold plain
    // UTF-8 throughout.
    return QVariant((_version >= 3 ? stringCodecOf(mark) : utf8Codec()).decode(bytes));
}

QVariant BakDecoder::readFile(const QString &decodeFolder, const QString &cid, const AttrMark &mark)
{
    const QByteArray nameBytes = TaggedValue::readBytes(_file);
    // An empty name stands for an attribute without a file. Neither length nor content follows it,
    // so reading on would eat into the next value.
    if (nameBytes.isEmpty())
        return QVariant::fromValue(FileValue {});
    // Cuts the stored name down to its last path part, which must then pass as a plain name before
    // it is joined to the target folder.
    const QString name = DocumentPath::fileName(utf8Codec().decode(nameBytes));
    DocumentPath::checkPlainName(name);
    const qint64 length = uint32().readIntoSync(_file);
    // A content cut short by the end of the file is a damaged snapshot, not a shorter file.
    TaggedValue::checkRemaining(_file, length);
    if (decodeFolder.isEmpty()) {
        _file.seek(_file.pos() + length);
        return QVariant::fromValue(FileValue {name});
    }
    // The mask folder keeps two attributes of one document apart when their files have the same
    // name.
    const QString target = DocumentPath::join({decodeFolder, cid, QString::number(mark.mask()), name});
    QFile out(target);
    if (!QDir().mkpath(QFileInfo(target).path()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
    QByteArray buffer(BakFormat::copyChunk, Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < length) {
        // Capped at what is left of this content, so the copy stops exactly where the next value
        // begins.
        const qint64 got = _file.read(buffer.data(), std::min(BakFormat::copyChunk, length - copied));
        if (got <= 0)
            failTruncated();
        writeFully(out, QByteArray::fromRawData(buffer.constData(), got));
        copied += got;
    }
    // Brings out a failed buffered write while it can still be reported; closing in the destructor
    // would lose it.
    if (!out.flush())
        fail(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
    return QVariant::fromValue(FileValue {target});
}
