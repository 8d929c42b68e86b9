#include "entity/sync/file/dat_decoder.h"

#include "entity/po/file_value.h"
#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/short_read_exception.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/file/rebuild_pool.h"
#include "entity/sync/file/tagged_value.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/document_path.h"
#include "entity/sync/trash/folder_handle.h"
#include "entity/sync/trash/trash_file.h"
#include "util/bsdiff/bsdiff.h"
#include "util/bsdiff/bsdiff_exception.h"
#include "util/safe_save.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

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

const StringCodec &codecOf(const AttrMark &mark)
{
    if (const auto *text = dynamic_cast<const StringAttrMark *>(&mark)) {
        return text->stringCodec();
    }
    return utf16LeCodec();
}

void removeDocumentFolder(const QString &root, const QString &cid)
{
    DocumentPath::checkCid(cid);
    QDir dir(DocumentPath::join({root, cid}));
    if (dir.exists() && !dir.removeRecursively()) {
        fail(SyncErrorCode::operateError, QStringLiteral("无法删除目录 %1").arg(dir.path()));
    }
}

// A deleted document's record has no mask; its chain always ends with the deleting step.
bool endsWithDeletion(const QString &chain)
{
    const qsizetype colon = chain.lastIndexOf(u':');
    return colon >= 0 && chain.mid(colon + 1).trimmed() == QStringLiteral("-2");
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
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
    if (!out.flush()) {
        fail(SyncErrorCode::operateError,
            QStringLiteral("无法写入文件 %1: %2").arg(out.fileName(), out.errorString()));
    }
    out.close();
}

// A window of records is rebuilt together once it holds this many rebuilds or records, or about
// this many bytes (the values read, and the bases and results their rebuilds will hold).
constexpr qsizetype windowRebuilds = 512;
constexpr qsizetype windowRecords = 4096;
constexpr qint64 windowBytes = 32 * 1024 * 1024;

// A text decoded with this codec holds its bytes unit for unit (UTF-16LE on a little-endian machine).
bool unitsAreBytes(const StringCodec &codec)
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian && &codec == &utf16LeCodec();
}

} // namespace

// One value that travels as a patch (or whole) against its base copy.
struct DatDecoder::Rebuild
{
    QString cid;
    int type = 0;
    std::int64_t mask = 0;
    bool isFile = false;
    // The codec of a text value, which the pool decodes with the rebuild.
    const StringCodec *codec = nullptr;
    QByteArray bytes;
    QByteArray trailer;
    // Whole bytes: no base copy is needed.
    bool whole = false;
    // The length of the base copy as the window counted it (-1: not counted by this rebuild).
    qint64 baseSize = -1;
    // The outcome: the rebuilt bytes (none when the base copy is missing, does not match or does not
    // take the patch), a failure to log, an error.
    bool rebuilt = false;
    QByteArray result;
    QString text;
    // The result's bytes are the units of `text` (then `result` is let go once decoded).
    bool resultInText = false;
    QString failure;
    std::exception_ptr error;
};

// A record read, waiting for the rebuilds of its values.
struct DatDecoder::Pending
{
    struct Item
    {
        const AttrMark *mark = nullptr;
        QVariant value;
        // The rebuild of the value, or -1 when it was read as it is.
        qsizetype rebuild = -1;
        QString fileTarget;
    };

    QString cid;
    int type = 0;
    std::int64_t change = 0;
    QString chain;
    qint64 size = 0;
    bool removes = false;
    QList<Item> items;
};

struct DatDecoder::Window
{
    std::vector<Pending> records;
    std::vector<Rebuild> rebuilds;
    // The values whose base the window counts already: (cid, mask).
    QSet<std::pair<QString, std::int64_t>> bases;
    qint64 bytes = 0;
};

struct DatDecoder::Context
{
    bool fromSelf;
    const Folders &folders;
    const RecordCallback &callback;
    const LevelOf &levelOf;
    const MarksOf &marksOf;
    const ErrorLog &logError;
    Window window;

    void reportFailure(std::int64_t &status, const QString &line) const
    {
        if (fromSelf) {
            return;
        }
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
    _updateRegionLength = _fileLength;
    _version = quint8(TaggedValue::readChecked(_file, 1).at(0));
    if (_version > DatFormat::version) {
        _file.close();
        fail(SyncErrorCode::operateError, tooOld);
    }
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
    _diffPath = folders.diffPath;
    _diffFolder = std::make_unique<FolderHandle>(_diffPath);
    Context context {fromSelf, folders, callback, levelOf, marksOf, logError, {}};
    try {
        while (_file.pos() < _fileLength) {
            const QByteArray head = TaggedValue::readChecked(_file, DatFormat::cidSize);
            if (head == DatFormat::deleteMarker()) {
                _updateRegionLength = _file.pos() - DatFormat::markerSize;
                flush(context);
                decodeDeleteRegion(folders, callback);
                break;
            }
            const QString cid = asciiCodec().decode(head);
            DocumentPath::checkCid(cid);
            readRecord(cid, context);
            if (qsizetype(context.window.rebuilds.size()) >= windowRebuilds
                || qsizetype(context.window.records.size()) >= windowRecords
                || context.window.bytes >= windowBytes) {
                flush(context);
                if (folders.deferStaging)
                    startStagedCopies();
            }
        }
    } catch (...) {
        // The records read before the failure are handed on first, as a reading one by one would
        // have done; their own failure comes first.
        flush(context);
        throw;
    }
    flush(context);
    closeDecoder();
}

void DatDecoder::readRecord(const QString &cid, Context &context)
{
    const qint64 start = _file.pos() - DatFormat::cidSize;
    Pending record;
    record.cid = cid;
    record.type = quint8(TaggedValue::readChecked(_file, 1).at(0));
    record.chain = asciiCodec().decode(TaggedValue::readBytes(_file));
    record.change = DocSyncUtil::getChange(record.chain, _clientSequence);
    if (!_onlyCids.isEmpty() && !_onlyCids.contains(cid)) {
        record.change = 0;
    }
    if (record.change == -2) {
        record.removes = true;
    } else if (endsWithDeletion(record.chain)) {
        // This device holds the deletion already: nothing to apply, and no mask follows.
    } else {
        const QList<AttrMarkPtr> &marks = context.marksOf(record.type);
        const std::int64_t mask = uint32().readIntoSync(_file);
        for (int bit = 0; bit < 32; ++bit) {
            const std::int64_t bitMask = std::int64_t(1) << bit;
            if (!(mask & bitMask)) {
                continue;
            }
            const char tag = TaggedValue::readChecked(_file, 1).at(0);
            const auto found = std::find_if(
                marks.begin(), marks.end(), [&](const AttrMarkPtr &m) { return m->mask() == bitMask; });
            if (found == marks.end()) {
                fail(SyncErrorCode::operateError, tooOld);
            }
            const AttrMark &mark = **found;
            if (!tagFits(mark, tag)) {
                fail(SyncErrorCode::operateError,
                    QStringLiteral("属性%1的值类型不符:%2").arg(mark.key()).arg(int(quint8(tag))));
            }
            const bool applied = record.change == -1 || (record.change & bitMask) != 0;
            readValue(context, record, mark, tag, applied);
        }
    }
    record.size = _file.pos() - start;
    context.window.records.push_back(std::move(record));
}

void DatDecoder::finish(Context &context, Pending &record, Window &window)
{
    if (record.removes) {
        removeDeleted(context.folders, record.cid);
    }
    std::int64_t status = 0;
    QList<DocumentAttrPtr> values;
    QList<const AttrMark *> skipped;
    for (Pending::Item &item : record.items) {
        const AttrMark &mark = *item.mark;
        if (item.rebuild < 0) {
            values.append(mark.documentAttr(item.value));
            continue;
        }
        Rebuild &job = window.rebuilds[item.rebuild];
        if (job.error) {
            std::rethrow_exception(job.error);
        }
        if (!job.failure.isEmpty()) {
            context.reportFailure(status, job.failure);
        }
        if (!job.rebuilt) {
            skipped.append(&mark);
            continue;
        }
        if (job.isFile) {
            QFile out(item.fileTarget);
            openScratch(out);
            writeFully(out, job.result);
            closeScratch(out);
            HeldCopy copy;
            copy.bytes = job.result;
            stage(context, record.cid, mark, std::move(copy));
            item.value = QVariant::fromValue(FileValue {item.fileTarget});
        } else {
            HeldCopy copy;
            if (job.resultInText) {
                copy.text = job.text;
                copy.inText = true;
            } else {
                copy.bytes = job.result;
            }
            stage(context, record.cid, mark, std::move(copy));
            item.value = std::exchange(job.text, {});
        }
        job.result.clear();
        values.append(mark.documentAttr(item.value));
    }
    if (record.change == -1) {
        for (const AttrMarkPtr &mark : context.marksOf(record.type)) {
            const bool covered = std::any_of(
                values.begin(), values.end(), [&](const DocumentAttrPtr &v) { return *v->mark() == *mark; });
            if (covered || skipped.contains(mark.get())) {
                continue;
            }
            if (!mark->hasDefaultValue()) {
                fail(SyncErrorCode::documentAttrMissing, QStringLiteral("缺少文档属性") + mark->key());
            }
            values.append(mark->documentAttr(mark->defaultValue()));
        }
    }
    if (record.change == 0) {
        return;
    }
    context.callback(DocumentSpecialClient::fromFile(record.cid, record.type, record.change, record.chain,
        record.size, context.levelOf(record.type), status, values));
}

// The groups of one window, taken one at a time by whichever thread comes next.
struct DatDecoder::RebuildCrew
{
    explicit RebuildCrew(qsizetype groups)
        : count(groups)
        , done(groups)
    { }

    const qsizetype count;
    std::atomic<qsizetype> next {0};
    // Counts the groups rebuilt.
    std::latch done;
    std::mutex failing;
    // The first failure outside a value's own (a rebuild's memory).
    std::exception_ptr failure;
};

void DatDecoder::flush(Context &context)
{
    Window window = std::exchange(context.window, {});
    if (window.records.empty()) {
        return;
    }
    // The rebuilds of one value run one after another, each on the result of the one before.
    QList<QList<int>> groups;
    QHash<std::pair<QString, std::int64_t>, qsizetype> groupOf;
    bool needsBase = false;
    for (int i = 0; i < int(window.rebuilds.size()); ++i) {
        const Rebuild &job = window.rebuilds[i];
        needsBase = needsBase || !job.whole;
        const std::pair<QString, std::int64_t> key {job.cid, job.mask};
        auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            found = groupOf.insert(key, groups.size());
            groups.append(QList<int> {});
        }
        groups[*found].append(i);
    }
    const int threads = std::max(1, QThread::idealThreadCount() - 1);
    if (!needsBase || threads == 1 || groups.size() == 1) {
        for (const QList<int> &group : std::as_const(groups)) {
            rebuildGroup(window, group);
        }
    } else {
        QThreadPool *pool = _sharedPool;
        if (!pool) {
            if (!_pool)
                _pool = std::make_unique<RebuildPool>();
            pool = &_pool->threads();
        }
        // The groups are taken one at a time by this thread and by the pool's. A pool thread that
        // could not start (QThread::start only warns) never runs what it was handed and takes none:
        // this thread does what is left, and waits only for the groups that others took. A pool
        // shared with others is not waited on as a whole. What the pool runs after the window (its
        // threads were busy) finds no group left and touches nothing else of the window.
        const auto crew = std::make_shared<RebuildCrew>(groups.size());
        const auto takeGroups = [this, &window, &groups](RebuildCrew &taking) {
            for (qsizetype i = taking.next++; i < taking.count; i = taking.next++) {
                try {
                    rebuildGroup(window, groups[i]);
                } catch (...) {
                    const std::lock_guard lock(taking.failing);
                    if (!taking.failure)
                        taking.failure = std::current_exception();
                }
                taking.done.count_down();
            }
        };
        const qsizetype helpers = std::min(groups.size() - 1, qsizetype(pool->maxThreadCount()));
        // Handing a helper over allocates: out of memory, the helpers already started keep working on
        // the window, so this thread does not leave it but takes the rest itself.
        try {
            for (qsizetype i = 0; i < helpers; ++i)
                pool->start([takeGroups, crew] { takeGroups(*crew); });
        } catch (const std::bad_alloc &) { }
        takeGroups(*crew);
        crew->done.wait();
        if (crew->failure)
            std::rethrow_exception(crew->failure);
    }
    for (Pending &record : window.records) {
        finish(context, record, window);
    }
}

void DatDecoder::rebuildGroup(Window &window, const QList<int> &jobs) const
{
    std::optional<QByteArray> base;
    bool known = false;
    for (const int index : jobs) {
        Rebuild &job = window.rebuilds[index];
        try {
            if (job.whole) {
                job.rebuilt = true;
                job.result = job.bytes;
            } else {
                if (!known) {
                    base = latestBase(job.cid, job.mask, job.baseSize);
                }
                rebuild(job, base);
            }
        } catch (...) {
            // Reported when the reading reaches this value; the later changes of it are never reached.
            job.error = std::current_exception();
            return;
        }
        job.bytes.clear();
        known = true;
        if (job.rebuilt) {
            base = job.result;
            if (job.codec) {
                job.text = job.codec->decode(job.result);
                if (unitsAreBytes(*job.codec) && job.result.size() % 2 == 0) {
                    job.resultInText = true;
                    job.result.clear();
                }
            }
        }
    }
}

const DatDecoder::HeldCopy *DatDecoder::heldCopy(const QString &staged) const
{
    for (const QList<HeldCopy> *copies : {&_pendingCopies, &_writingCopies}) {
        for (auto copy = copies->crbegin(); copy != copies->crend(); ++copy) {
            if (copy->path == staged)
                return &*copy;
        }
    }
    return nullptr;
}

// A UTF-16LE text's units are the result's bytes, which are let go once decoded: held once.
qint64 DatDecoder::rebuildFootprint(const QByteArray &bytes, bool whole, const StringCodec *codec)
{
    const qint64 result = whole ? 0 : bspatchClaimedSize(bytes).value_or(0);
    const qint64 decoded = codec && !unitsAreBytes(*codec) ? (whole ? bytes.size() : result) : 0;
    return bytes.size() + result + decoded;
}

std::optional<QByteArray> DatDecoder::latestBase(
    const QString &cid, std::int64_t mask, qint64 expectedSize) const
{
    if (!_stagedSet.contains({cid, mask})) {
        return DiffBaseFile::readBase(*_diffFolder, cid, mask, expectedSize);
    }
    const QString staged = DiffBaseFile::stagePath(_diffPath, cid, mask);
    if (const HeldCopy *held = heldCopy(staged)) {
        return held->inText ? held->view().toByteArray() : held->bytes;
    }
    QFile file(staged);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(SyncErrorCode::operateError,
            QStringLiteral("无法读取文件 %1: %2").arg(staged, file.errorString()));
    }
    return TaggedValue::readChecked(file, file.size());
}

qint64 DatDecoder::latestBaseSize(const QString &cid, std::int64_t mask) const
{
    if (!_stagedSet.contains({cid, mask}))
        return DiffBaseFile::baseSize(*_diffFolder, cid, mask);
    const QString staged = DiffBaseFile::stagePath(_diffPath, cid, mask);
    if (const HeldCopy *held = heldCopy(staged))
        return held->view().size();
    return QFileInfo(staged).size();
}

bool DatDecoder::hasTrailer(const AttrMark &mark) const
{
    return _version >= 3 && mark.diffTransfer() && !_isIntact;
}

void DatDecoder::skip(qint64 length)
{
    // The length of the package was taken once at the start: no system call per skipped value.
    const qint64 left = _fileLength - _file.pos();
    if (length < 0 || length > left)
        throw ShortReadException(length, left);
    _file.seek(_file.pos() + length);
}

void DatDecoder::readValue(Context &context, Pending &record, const AttrMark &mark, char tag, bool applied)
{
    const qint64 trailer = hasTrailer(mark) ? DatFormat::markerSize : 0;
    Pending::Item item {&mark, {}, -1, {}};
    if (const int payload = TaggedValue::payloadSize(tag); payload > 0) {
        if (!applied) {
            skip(payload);
            return;
        }
        if (tag == DatFormat::tagBool) {
            item.value = QVariant(TaggedValue::readInt(_file, tag) == 1);
        } else {
            item.value = QVariant(qlonglong(TaggedValue::readInt(_file, tag)));
        }
        record.items.append(item);
        return;
    }
    // A value that travels against a base copy: read now, rebuilt with the window.
    const auto queueRebuild = [&](QByteArray bytes, bool isFile) {
        Rebuild job;
        job.cid = record.cid;
        job.type = record.type;
        job.mask = mark.mask();
        job.isFile = isFile;
        if (!isFile) {
            job.codec = _version >= 5 ? &codecOf(mark) : &utf8Codec();
        }
        job.bytes = std::move(bytes);
        if (_version >= 3 && !_isIntact) {
            job.trailer = TaggedValue::readChecked(_file, DatFormat::markerSize);
        }
        job.whole = _isIntact || job.trailer == DatFormat::intactMarker();
        context.window.bytes += rebuildFootprint(job.bytes, job.whole, job.codec);
        // The base is held too while the window is rebuilt. A base rebuilt earlier in this window is
        // counted there already.
        if (!job.whole && !context.window.bases.contains({job.cid, job.mask})) {
            context.window.bases.insert({job.cid, job.mask});
            job.baseSize = latestBaseSize(job.cid, job.mask);
            context.window.bytes += job.baseSize;
        }
        item.rebuild = qsizetype(context.window.rebuilds.size());
        context.window.rebuilds.push_back(std::move(job));
        record.items.append(item);
    };
    if (tag == DatFormat::tagText) {
        const qint64 length = uint32().readIntoSync(_file);
        if (!applied) {
            skip(length + trailer);
            return;
        }
        QByteArray bytes = TaggedValue::readChecked(_file, length);
        if (mark.diffTransfer()) {
            queueRebuild(std::move(bytes), false);
            return;
        }
        context.window.bytes += bytes.size();
        item.value = (_version >= 5 ? codecOf(mark) : utf8Codec()).decode(bytes);
        record.items.append(item);
        return;
    }
    if (tag != DatFormat::tagFile) {
        fail(SyncErrorCode::operateError, QStringLiteral("未识别的类型:%1").arg(int(quint8(tag))));
    }
    const QByteArray nameBytes = TaggedValue::readBytes(_file);
    if (nameBytes.isEmpty()) {
        item.value = QVariant::fromValue(FileValue {});
        record.items.append(item);
        return;
    }
    const qint64 length = uint32().readIntoSync(_file);
    if (!applied) {
        skip(length + trailer);
        return;
    }
    const QString name = DocumentPath::fileName(utf8Codec().decode(nameBytes));
    DocumentPath::checkPlainName(name);
    item.fileTarget
        = DocumentPath::join({context.folders.decodePath, record.cid, QString::number(mark.mask()), name});
    if (mark.diffTransfer()) {
        queueRebuild(TaggedValue::readChecked(_file, length), true);
        return;
    }
    TaggedValue::checkRemaining(_file, length);
    QFile out(item.fileTarget);
    openScratch(out);
    qint64 copied = 0;
    while (copied < length) {
        const QByteArray chunk
            = TaggedValue::readChecked(_file, std::min(DatFormat::copyChunk, length - copied));
        writeFully(out, chunk);
        copied += chunk.size();
    }
    closeScratch(out);
    item.value = QVariant::fromValue(FileValue {item.fileTarget});
    record.items.append(item);
}

void DatDecoder::stage(const Context &context, const QString &cid, const AttrMark &mark, HeldCopy copy)
{
    const QString path = DiffBaseFile::stagePath(context.folders.diffPath, cid, mark.mask());
    _stagedSet.insert({cid, mark.mask()});
    const qsizetype size = copy.view().size();
    if (context.folders.deferStaging
        && _pendingBytes + _writingBytes + size <= DatFormat::deferredStageBudget) {
        _pendingBytes += size;
        copy.path = path;
        _pendingCopies.append(std::move(copy));
        _stagedFiles.append(path);
        return;
    }
    // Copies kept back go first: a later copy of the same value must replace them.
    writeStagedCopies();
    DiffBaseFile::writeStaged(stageFolder(), DocumentPath::fileName(path), copy.view());
    _stagedFiles.append(path);
}

void DatDecoder::joinStaging()
{
    if (_staging.joinable())
        _staging.join();
    _writingCopies.clear();
    _writingBytes = 0;
}

const FolderHandle &DatDecoder::stageFolder()
{
    if (!_stageFolder)
        _stageFolder = std::make_unique<FolderHandle>(
            DiffBaseFile::stageFolder(_diffPath), true, FolderHandle::Link::refuse);
    return *_stageFolder;
}

void DatDecoder::startStagedCopies()
{
    joinStaging();
    if (_pendingCopies.isEmpty() || _stagingError)
        return;
    _writingBytes = std::exchange(_pendingBytes, 0);
    _writingCopies = std::exchange(_pendingCopies, {});
    _staging = std::jthread([this, &folder = stageFolder(), copies = _writingCopies] {
        try {
            for (const HeldCopy &copy : copies)
                DiffBaseFile::writeStaged(folder, DocumentPath::fileName(copy.path), copy.view());
        } catch (...) {
            _stagingError = std::current_exception();
        }
    });
}

void DatDecoder::writeStagedCopies()
{
    joinStaging();
    if (_stagingError) {
        // The copies after the failed one are not written either.
        _pendingCopies.clear();
        _pendingBytes = 0;
        std::rethrow_exception(std::exchange(_stagingError, {}));
    }
    const QList<HeldCopy> copies = std::exchange(_pendingCopies, {});
    _pendingBytes = 0;
    for (const HeldCopy &copy : copies)
        DiffBaseFile::writeStaged(stageFolder(), DocumentPath::fileName(copy.path), copy.view());
}

void DatDecoder::dropStagedCopies() noexcept
{
    joinStaging();
    _stagingError = {};
    _pendingCopies.clear();
    _pendingBytes = 0;
}

// Runs on a thread of the pool: touches nothing but the job and the files it reads.
void DatDecoder::rebuild(Rebuild &job, std::optional<QByteArray> &base) const
{
    const bool withTrailer = _version >= 3;
    const int kind = job.isFile ? 2 : 1;
    // Made only for a failure: most values rebuild.
    const auto where = [&] {
        return QStringLiteral("%1 %2 %3 type:%4 cid:%5")
            .arg(kind)
            .arg(_clientSequence)
            .arg(_sequence)
            .arg(job.type)
            .arg(job.cid);
    };
    if (!base) {
        // Old packages carry no trailer: bytes that are not a patch are the whole value.
        if (!withTrailer && !isBsdiffPatch(job.bytes)) {
            job.rebuilt = true;
            job.result = job.bytes;
            return;
        }
        // A patch against a copy this device does not hold: keep nothing, ask for a whole copy.
        job.failure = QStringLiteral("DatMD5校验 ") + where() + QStringLiteral(": 缺少差量副本");
        return;
    }
    // A base copy that is not the sender's (cut short by a power loss, say) or a patch that does not
    // fit it proves nothing about the value: it is kept as for a missing copy, never handed on.
    const QByteArray digest = QCryptographicHash::hash(*base, QCryptographicHash::Md5).toHex();
    if (withTrailer && job.trailer != digest) {
        job.failure = QStringLiteral("DatMD5不匹配 ") + where() + QStringLiteral(" old:")
            + QString::fromLatin1(digest) + QStringLiteral(" check:") + asciiCodec().decode(job.trailer);
        return;
    }
    try {
        job.result = bspatch(*base, job.bytes);
        job.rebuilt = true;
    } catch (const BsdiffException &error) {
        job.failure = QStringLiteral("DatMD5校验 ") + where() + QStringLiteral(": ") + error.message();
    }
}

void DatDecoder::removeDeleted(const Folders &folders, const QString &cid)
{
    if (folders.deferRemoval) {
        DocumentPath::checkCid(cid);
        _deletedCids.append(cid);
        return;
    }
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
    _file.seek(begin);
    writeWhole(folders.trashPath, TaggedValue::readChecked(_file, _fileLength - begin));
}
