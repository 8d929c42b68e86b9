/*
 * Turns the bytes of a package into records, strictly front to back. The constructor consumes the
 * header, so decode starts at the first record; decode closes the file at its end, so a decoder
 * serves one pass. decodeRecord walks the values of a record by mask bit, and readValue reads or
 * steps over one of them, calling rebuild to turn a patch into the whole value and stage to keep
 * that value as the next base. A Context carries the callbacks and the current record's cid, type
 * and status between them. Values lie back to back, so even an unwanted one must be consumed to
 * its exact length.
 */
#include "module/sync/file/dat_decoder.h"

#include "entity/po/file_value.h"
#include "module/sync/codec/fixed_int_codec.h"
#include "module/sync/codec/short_read_exception.h"
#include "module/sync/codec/string_codec.h"
#include "module/sync/document/doc_sync_util.h"
#include "module/sync/error/doc_sync_exception.h"
#include "module/sync/error/sync_error_code.h"
#include "module/sync/file/dat_format.h"
#include "module/sync/file/tagged_value.h"
#include "module/sync/trash/diff_base_file.h"
#include "module/sync/trash/document_path.h"
#include "module/sync/trash/trash_file.h"
#include "util/bsdiff/bsdiff.h"
#include "util/bsdiff/bsdiff_exception.h"
#include "util/safe_save.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace {

const QString tooOld = QStringLiteral("APP版本过低，请升级到最新版本");

[[noreturn]] void fail(int code, const QString &message)
{
    throw DocSyncException(code, message);
}

// A known tag of another kind than its mark's is damage or a hostile package: refused before the value
// is read. An unknown tag is left to the reading, which names it.
bool tagFits(const AttrMark &mark, char tag)
{
    switch (tag) {
    case DatFormat::tagBool:
    case DatFormat::tagUint32:
    case DatFormat::tagUint64:
    case DatFormat::tagInt32:
    case DatFormat::tagInt64:
        return mark.kind() == AttrMark::Kind::Int;
    case DatFormat::tagText:
        return mark.kind() == AttrMark::Kind::String || mark.kind() == AttrMark::Kind::DocumentId;
    case DatFormat::tagFile:
        return mark.kind() == AttrMark::Kind::File;
    default:
        return true;
    }
}

// A mark that is no StringAttrMark falls back to UTF-16LE. Asked for packages of version 5 and up;
// older text is read as UTF-8.
const StringCodec &codecOf(const AttrMark &mark)
{
    if (const auto *text = dynamic_cast<const StringAttrMark *>(&mark)) {
        return text->stringCodec();
    }
    return utf16LeCodec();
}

void removeDocumentFolder(const QString &root, const QString &cid)
{
    // The cid names a folder that is about to be deleted with all its content, so it is checked
    // before the path is built.
    DocumentPath::checkCid(cid);
    QDir dir(DocumentPath::join({root, cid}));
    if (dir.exists() && !dir.removeRecursively()) {
        fail(SyncErrorCode::operateError, QStringLiteral("无法删除目录 %1").arg(dir.path()));
    }
}

// A deleted document's record has no mask; its chain always ends with the deleting step.
bool endsWithDeletion(const QString &chain)
{
    // "7:-2" splits after the last colon into "-2" and counts as a deletion; "7:4" does not, nor
    // does a chain without a colon.
    const qsizetype colon = chain.lastIndexOf(u':');
    return colon >= 0 && chain.mid(colon + 1).trimmed() == QStringLiteral("-2");
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile collects the bytes beside the target and replaces it on commit, so a failure on
    // the way leaves the previous file as it was.
    QSaveFile out(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !out.open(QIODevice::WriteOnly)) {
        fail(SyncErrorCode::operateError, QStringLiteral("无法写入文件 %1: %2").arg(path, out.errorString()));
    }
    writeFully(out, bytes);
    const QString failure = SafeSave::commit(out);
    if (!failure.isEmpty()) {
        fail(SyncErrorCode::operateError, QStringLiteral("无法写入文件 %1: %2").arg(path, failure));
    }
}

// Decoded file values live in the decode folder, scratch space that the session clears.
void openScratch(QFile &out)
{
    if (!QDir().mkpath(QFileInfo(out.fileName()).path())
        || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(SyncErrorCode::operateError,
            QStringLiteral("无法写入文件 %1: %2").arg(out.fileName(), out.errorString()));
    }
}

void closeScratch(QFile &out)
{
    // Flushed by hand because close returns no result: an error in writing the last buffered bytes
    // would pass unnoticed.
    if (!out.flush()) {
        fail(SyncErrorCode::operateError,
            QStringLiteral("无法写入文件 %1: %2").arg(out.fileName(), out.errorString()));
    }
    out.close();
}

} // namespace

// State of one decode call. The references point at decode's arguments, so a Context must not
// outlive that call; cid, type and status are set anew for each record.
struct DatDecoder::Context
{
    bool fromSelf;
    const Folders &folders;
    const RecordCallback &callback;
    const LevelOf &levelOf;
    const MarksOf &marksOf;
    const ErrorLog &logError;
    QString cid;
    int type = 0;
    std::int64_t status = 0;

    void reportFailure(const QString &line)
    {
        if (fromSelf) {
            return;
        }
        // Or-ed in, so one failed value marks the whole record and later good values do not clear
        // it. The bit is set even when no logger was given.
        status |= statusPatchFailed;
        if (logError) {
            logError(line);
        }
    }
};

DatDecoder::DatDecoder(const QString &filePath, std::int64_t clientSequence)
    : _file(filePath)
    , _clientSequence(clientSequence)
{
    if (!_file.open(QIODevice::ReadOnly)) {
        fail(SyncErrorCode::operateError,
            QStringLiteral("无法读取同步包 %1: %2").arg(filePath, _file.errorString()));
    }
    _fileLength = _file.size();
    // Holds the full length until decode meets the delete marker and cuts it back to where that
    // marker starts.
    _updateRegionLength = _fileLength;
    // Through quint8 because char may be signed: a byte of 200 would otherwise become -56 and slip
    // under the version check.
    _version = quint8(TaggedValue::readChecked(_file, 1).at(0));
    if (_version > DatFormat::version) {
        _file.close();
        fail(SyncErrorCode::operateError, tooOld);
    }
    // A package of version 0 or 1 has no device id in its header, so the sequence follows the
    // version byte directly.
    if (_version <= 1) {
        _deviceId = QStringLiteral("version:1");
    } else {
        _deviceId = asciiCodec().decode(TaggedValue::readChecked(_file, 32));
    }
    _sequence = uint32().readIntoSync(_file);
    _isIntact = (uint32().readIntoSync(_file) & DatFormat::flagIntact) != 0;
}

DatDecoder::~DatDecoder() = default;

void DatDecoder::closeDecoder()
{
    _file.close();
}

void DatDecoder::decode(bool fromSelf, const Folders &folders, const RecordCallback &callback,
    const LevelOf &levelOf, const MarksOf &marksOf, const ErrorLog &logError)
{
    Context context {fromSelf, folders, callback, levelOf, marksOf, logError, {}, 0, 0};
    while (_file.pos() < _fileLength) {
        const QByteArray head = TaggedValue::readChecked(_file, DatFormat::cidSize);
        if (head == DatFormat::deleteMarker()) {
            // The marker stands where the next cid would, so the records end at its first byte.
            // What follows belongs to the delete region up to the end of the file, hence the
            // break.
            _updateRegionLength = _file.pos() - DatFormat::markerSize;
            decodeDeleteRegion(folders, callback);
            break;
        }
        const QString cid = asciiCodec().decode(head);
        DocumentPath::checkCid(cid);
        decodeRecord(cid, context);
    }
    closeDecoder();
}

void DatDecoder::decodeRecord(const QString &cid, Context &context)
{
    // decode has already read the cid; stepping back over it makes the reported size cover the
    // whole record.
    const qint64 start = _file.pos() - DatFormat::cidSize;
    context.cid = cid;
    context.type = quint8(TaggedValue::readChecked(_file, 1).at(0));
    context.status = 0;
    const QString chain = asciiCodec().decode(TaggedValue::readBytes(_file));
    // Steers the rest: -2 removes the document, -1 takes all values, 0 reports nothing, and
    // otherwise its bits choose the values. With a mask of 6 and a change of 4, the value of bit 1
    // is stepped over and that of bit 2 applied.
    const std::int64_t change = DocSyncUtil::getChange(chain, _clientSequence);
    QList<DocumentAttrPtr> values;
    if (change == -2) {
        removeDeleted(context.folders, cid);
    } else if (endsWithDeletion(chain)) {
        // This device holds the deletion already: nothing to apply, and no mask follows.
    } else {
        const QList<AttrMarkPtr> &marks = context.marksOf(context.type);
        const std::int64_t mask = uint32().readIntoSync(_file);
        QList<const AttrMark *> skipped;
        for (int bit = 0; bit < 32; ++bit) {
            // Shifted as 64 bits: bit 31 must give 2147483648 to match the unsigned mask, which a
            // 32-bit int cannot hold.
            const std::int64_t bitMask = std::int64_t(1) << bit;
            if (!(mask & bitMask)) {
                continue;
            }
            const char tag = TaggedValue::readChecked(_file, 1).at(0);
            const auto found = std::find_if(
                marks.begin(), marks.end(), [&](const AttrMarkPtr &m) { return m->mask() == bitMask; });
            // Refused even if the change does not want this value: without its mark there is no
            // telling whether a trailer follows, so the next value could not be found.
            if (found == marks.end()) {
                fail(SyncErrorCode::operateError, tooOld);
            }
            const AttrMark &mark = **found;
            if (!tagFits(mark, tag)) {
                fail(SyncErrorCode::operateError,
                    QStringLiteral("属性%1的值类型不符:%2").arg(mark.key()).arg(int(quint8(tag))));
            }
            const bool applied = change == -1 || (change & bitMask) != 0;
            QVariant value;
            const bool rebuilt = readValue(context, mark, tag, applied, value);
            if (applied && rebuilt) {
                values.append(mark.documentAttr(value));
            } else if (applied) {
                // Remembered so that the filling of defaults below does not take the attribute for
                // one the package lacks.
                skipped.append(&mark);
            }
        }
        // A document taken in full needs a value for every mark. Those the package left out get
        // their default, and a missing one without a default fails the decode. A partial change
        // just leaves absent attributes alone.
        if (change == -1) {
            for (const AttrMarkPtr &mark : marks) {
                const bool covered = std::any_of(values.begin(), values.end(),
                    [&](const DocumentAttrPtr &v) { return *v->mark() == *mark; });
                if (covered || skipped.contains(mark.get())) {
                    continue;
                }
                if (!mark->hasDefaultValue()) {
                    fail(SyncErrorCode::documentAttrMissing, QStringLiteral("缺少文档属性") + mark->key());
                }
                values.append(mark->documentAttr(mark->defaultValue()));
            }
        }
    }
    const qint64 size = _file.pos() - start;
    // Returns only here because the record had to be read through to reach the next one.
    if (change == 0) {
        return;
    }
    context.callback(DocumentSpecialClient::fromFile(
        cid, context.type, change, chain, size, context.levelOf(context.type), context.status, values));
}

// Must agree with rebuild, which reads the trailer of an applied value itself: both have to cover
// the same bytes, or the next tag is read from the wrong place.
bool DatDecoder::hasTrailer(const AttrMark &mark) const
{
    return _version >= 3 && mark.diffTransfer() && !_isIntact;
}

void DatDecoder::skip(qint64 length)
{
    // The length of the package was taken once at the start: no system call per skipped value.
    const qint64 left = _fileLength - _file.pos();
    // Seeking does not itself refuse a position past the end, and a negative length would move
    // backwards. With 10 bytes left, 10 passes and 11 throws.
    if (length < 0 || length > left)
        throw ShortReadException(length, left);
    _file.seek(_file.pos() + length);
}

// Returns false only when rebuild had no base for a patch. An unapplied value returns true with
// `value` untouched, which the caller ignores.
bool DatDecoder::readValue(Context &context, const AttrMark &mark, char tag, bool applied, QVariant &value)
{
    const qint64 trailer = hasTrailer(mark) ? DatFormat::markerSize : 0;
    // Tags of fixed size end here; text and files carry their own length and go on below.
    if (const int payload = TaggedValue::payloadSize(tag); payload > 0) {
        if (!applied) {
            skip(payload);
        } else if (tag == DatFormat::tagBool) {
            // Only 1 counts as true.
            value = QVariant(TaggedValue::readInt(_file, tag) == 1);
        } else {
            // The cast picks a QVariant constructor on platforms where int64_t is long, for which
            // the call would be ambiguous.
            value = QVariant(qlonglong(TaggedValue::readInt(_file, tag)));
        }
        return true;
    }
    const QString maskText = QString::number(mark.mask());
    if (tag == DatFormat::tagText) {
        const qint64 length = uint32().readIntoSync(_file);
        if (!applied) {
            skip(length + trailer);
            return true;
        }
        QByteArray bytes = TaggedValue::readChecked(_file, length);
        if (mark.diffTransfer()) {
            if (!rebuild(context, mark, bytes)) {
                return false;
            }
            // The encoded bytes are staged, not the decoded text, since the next patch applies to
            // bytes.
            stage(context, mark, bytes);
        }
        value = (_version >= 5 ? codecOf(mark) : utf8Codec()).decode(bytes);
        return true;
    }
    // An unknown tag that tagFits let through stops here: its layout is not known, so nothing
    // after it could be located.
    if (tag != DatFormat::tagFile) {
        fail(SyncErrorCode::operateError, QStringLiteral("未识别的类型:%1").arg(int(quint8(tag))));
    }
    const QByteArray nameBytes = TaggedValue::readBytes(_file);
    // An empty name means the attribute holds no file. No length, content or trailer is read after
    // it, whether the value is applied or not.
    if (nameBytes.isEmpty()) {
        value = QVariant::fromValue(FileValue {});
        return true;
    }
    const qint64 length = uint32().readIntoSync(_file);
    if (!applied) {
        skip(length + trailer);
        return true;
    }
    const QString name = DocumentPath::fileName(utf8Codec().decode(nameBytes));
    DocumentPath::checkPlainName(name);
    // The mask as a folder keeps files of the same name in two attributes of one document apart.
    const QString target = DocumentPath::join({context.folders.decodePath, context.cid, maskText, name});
    if (mark.diffTransfer()) {
        QByteArray bytes = TaggedValue::readChecked(_file, length);
        if (!rebuild(context, mark, bytes)) {
            return false;
        }
        QFile out(target);
        openScratch(out);
        writeFully(out, bytes);
        closeScratch(out);
        // Staged once the decode file is closed, so a failed open or flush leaves no new base copy
        // behind.
        stage(context, mark, bytes);
    } else {
        // A length beyond the end of the package is refused before a scratch file is created. The
        // copy then runs in chunks, so a large file need not fit in memory: with a chunk of 4, a
        // length of 10 is read as 4, 4 and 2.
        TaggedValue::checkRemaining(_file, length);
        QFile out(target);
        openScratch(out);
        qint64 copied = 0;
        while (copied < length) {
            const QByteArray chunk
                = TaggedValue::readChecked(_file, std::min(DatFormat::copyChunk, length - copied));
            writeFully(out, chunk);
            copied += chunk.size();
        }
        closeScratch(out);
    }
    value = QVariant::fromValue(FileValue {target});
    return true;
}

void DatDecoder::stage(const Context &context, const AttrMark &mark, const QByteArray &bytes)
{
    // With a budget of 100 and 70 bytes waiting, a copy of 20 is kept back, while one of 40 causes
    // the waiting ones and then itself to be written. The path is listed in either case, so a
    // listed file may not be on disk until writeStagedCopies has run.
    if (context.folders.deferStaging && _pendingBytes + bytes.size() <= DatFormat::deferredStageBudget) {
        _pendingBytes += bytes.size();
        _pendingCopies.append(
            {DiffBaseFile::stagePath(context.folders.diffPath, context.cid, mark.mask()), bytes});
        _stagedFiles.append(_pendingCopies.last().first);
        return;
    }
    // Copies kept back go first: a later copy of the same value must replace them.
    writeStagedCopies();
    _stagedFiles.append(DiffBaseFile::stage(context.folders.diffPath, context.cid, mark.mask(), bytes));
}

void DatDecoder::writeStagedCopies()
{
    // List and byte count are reset together before the writing, so the full budget is open again.
    const QList<std::pair<QString, QByteArray>> copies = std::exchange(_pendingCopies, {});
    _pendingBytes = 0;
    for (const auto &[path, bytes] : copies)
        DiffBaseFile::writeStaged(path, bytes);
}

// Replaces a patch in `bytes` by the whole value. True means `bytes` can be used, though after a
// reported failure it is the old base; false means there is nothing to use.
bool DatDecoder::rebuild(Context &context, const AttrMark &mark, QByteArray &bytes)
{
    if (_isIntact) {
        return true;
    }
    const bool withTrailer = _version >= 3;
    // Read before any decision on the value, so that the file stands at the next value whatever
    // the outcome.
    const QByteArray trailer
        = withTrailer ? TaggedValue::readChecked(_file, DatFormat::markerSize) : QByteArray();
    if (withTrailer && trailer == DatFormat::intactMarker()) {
        return true;
    }
    const int kind = mark.kind() == AttrMark::Kind::File ? 2 : 1;
    const QString where = QStringLiteral("%1 %2 %3 type:%4 cid:%5")
                              .arg(kind)
                              .arg(_clientSequence)
                              .arg(_sequence)
                              .arg(context.type)
                              .arg(context.cid);
    const std::optional<QByteArray> base
        = DiffBaseFile::readBase(context.folders.diffPath, context.cid, mark.mask());
    if (!base) {
        // Old packages carry no trailer: bytes that are not a patch are the whole value.
        if (!withTrailer && !bytes.startsWith("BZDIFF40")) {
            return true;
        }
        // A patch against a copy this device does not hold: keep nothing, ask for a whole copy.
        context.reportFailure(QStringLiteral("DatMD5校验 ") + where + QStringLiteral(": 缺少差量副本"));
        return false;
    }
    const QByteArray digest = QCryptographicHash::hash(*base, QCryptographicHash::Md5).toHex();
    // The trailer must equal the MD5 of the base, as lowercase hex. On a mismatch the patch was
    // made against other content, so the value this device holds is kept and the status reports
    // it.
    if (withTrailer && trailer != digest) {
        context.reportFailure(QStringLiteral("DatMD5不匹配 ") + where + QStringLiteral(" old:")
            + QString::fromLatin1(digest) + QStringLiteral(" check:") + asciiCodec().decode(trailer));
        bytes = *base;
        return true;
    }
    try {
        bytes = bspatch(*base, bytes);
    } catch (const BsdiffException &error) {
        context.reportFailure(QStringLiteral("DatMD5校验 ") + where + QStringLiteral(": ") + error.message());
        // When bspatch throws, `bytes` still holds the patch, which must not pass for the value.
        bytes = *base;
    }
    return true;
}

void DatDecoder::removeDeleted(const Folders &folders, const QString &cid)
{
    if (folders.deferRemoval) {
        // Checked here because the deferred path does not reach removeDocumentFolder, which checks
        // the cid otherwise.
        DocumentPath::checkCid(cid);
        _deletedCids.append(cid);
        return;
    }
    // Throws if the folder cannot be removed, before the base copy is touched.
    removeDocumentFolder(folders.attrPath, cid);
    DiffBaseFile::removeBase(folders.diffPath, cid);
}

void DatDecoder::decodeDeleteRegion(const Folders &folders, const RecordCallback &callback)
{
    const qint64 begin = _file.pos();
    // The whole copy must be sound before anything is reported or removed.
    TrashFile::walkRecords(
        _file, begin, _fileLength, [](std::int64_t, const QList<DocumentIdentity> &) { return true; });
    if (_clientSequence > 0) {
        TrashFile::walkRecords(
            _file, begin, _fileLength, [&](std::int64_t sequence, const QList<DocumentIdentity> &entries) {
                // Stopping at the first old entry counts on newer sequences coming first: for
                // client sequence 5 and entries 9, 7, 5, 3, the documents of 9 and 7 are reported.
                // A client sequence of 0 reports none, yet still takes over the log.
                if (sequence <= _clientSequence) {
                    return false;
                }
                for (const DocumentIdentity &entry : entries) {
                    callback(
                        DocumentSpecialClient::fromFile(entry.cid, entry.type, -2, QString(), 0, 0, 0, {}));
                    removeDeleted(folders, entry.cid);
                }
                return true;
            });
    }
    // The walks moved the position, so it goes back to just behind the marker. Writing the log
    // last leaves the old one in place if a callback or a removal throws.
    _file.seek(begin);
    writeWhole(folders.trashPath, TaggedValue::readChecked(_file, _fileLength - begin));
}
