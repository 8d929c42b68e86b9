#pragma once

#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/document_special_client.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

class FolderHandle;
class RebuildPool;
class StringCodec;

// Reads a change package of version 1 to 6 and hands every record with changes this device does
// not hold yet to a callback. Rebuilds diff-transfer values from their base copies, writes file
// values into the decode folder, stages the new base copies and, for a compaction package, reports
// the documents deleted since the client sequence and takes over the package's trash log.
// Every cid and file name is checked before it becomes part of a path; a file that ends inside a
// record fails instead of yielding stale bytes.
// The records are read in order; the rebuilds of a window of records (base copy, digest, patch) run
// on a small pool of threads, and the records are then handed on, staged and logged in reading order,
// so that the callbacks, the failures and the first error are those of a reading one by one. A value
// changed twice in one package is rebuilt on its first result.
class DatDecoder
{
public:
    using RecordCallback = std::function<void(DocumentSpecialClient &&record)>;
    using LevelOf = std::function<int(int type)>;
    using MarksOf = std::function<const QList<AttrMarkPtr> &(int type)>;
    using ErrorLog = std::function<void(const QString &line)>;

    struct Folders
    {
        QString trashPath;
        QString attrPath;
        QString diffPath;
        QString decodePath;
        // Leaves the attribute folders and base copies of deleted documents in place and lists their
        // cids (deletedCids), for a caller that removes them only once the package was applied.
        bool deferRemoval = false;
        // Keeps the new base copies in memory (up to a budget) until startStagedCopies or
        // writeStagedCopies, so that they are written while other work runs. Copies beyond the
        // budget are written at once. In a package of several windows the copies of a window are
        // started when the next window is read.
        bool deferStaging = false;
    };

    // Opens the file and reads the header; a version above 6 fails with
    // "APP版本过低，请升级到最新版本".
    DatDecoder(const QString &filePath, std::int64_t clientSequence);
    ~DatDecoder();
    DatDecoder(const DatDecoder &) = delete;
    DatDecoder &operator=(const DatDecoder &) = delete;

    // Reads every record after the header. A value that cannot be rebuilt (no base copy, one that
    // does not match the sender's, a patch that does not fit) is left out of its record, which is
    // flagged and logged. `fromSelf`: the package was written by this device, so values that fail to
    // rebuild are neither logged nor flagged.
    void decode(bool fromSelf, const Folders &folders, const RecordCallback &callback, const LevelOf &levelOf,
        const MarksOf &marksOf, const ErrorLog &logError = {});

    void closeDecoder();

    // Rebuilds on `pool`, which the caller keeps between packages so that its threads are not made
    // anew for each, instead of on a pool of the decoder's own. The pool must outlive the decoder.
    void rebuildOn(QThreadPool &pool) { _sharedPool = &pool; }

    // From now on only the records of these documents are taken; every other record is skipped as
    // one this device holds already.
    void takeOnly(QSet<QString> cids) { _onlyCids = std::move(cids); }

    // Starts writing the staged copies kept back by deferStaging on a thread of its own, in reading
    // order, so that they reach the disk while the caller does other work.
    void startStagedCopies();
    // Writes the staged copies kept back by deferStaging, in reading order (a later copy of the same
    // value replaces an earlier one), after those started by startStagedCopies, and fails with the
    // first failure of either. Does nothing when none is waiting.
    void writeStagedCopies();
    // Waits for the copies started by startStagedCopies and drops those still kept back, with any
    // failure: for a package that failed, before its stage folder is removed.
    void dropStagedCopies() noexcept;

    int version() const { return _version; }
    const QString &deviceId() const { return _deviceId; }
    std::int64_t sequence() const { return _sequence; }
    bool isIntact() const { return _isIntact; }
    std::int64_t clientSequence() const { return _clientSequence; }
    const QStringList &stagedFiles() const { return _stagedFiles; }
    qint64 updateRegionLength() const { return _updateRegionLength; }
    // The documents the package deleted, when their files were left in place (deferRemoval).
    const QStringList &deletedCids() const { return _deletedCids; }

    // The bytes a value read as `bytes` will hold while its window is rebuilt, its base aside: the
    // value read, and for a patch (not `whole`) the length of the result it claims; a text (of
    // `codec`) is held decoded as well, beside the result unless its units are the result's bytes.
    // Only an estimate to size the window; the patching checks the claim.
    static qint64 rebuildFootprint(const QByteArray &bytes, bool whole, const StringCodec *codec);

private:
    struct Context;
    struct Rebuild;
    struct Pending;
    struct Window;
    struct RebuildCrew;

    // A staged copy kept in memory: its path and its bytes. The bytes of a UTF-16LE text are the
    // units of the text itself, which the record's value holds as well: no second buffer per text.
    struct HeldCopy
    {
        QString path;
        QByteArray bytes;
        QString text;
        bool inText = false;

        QByteArrayView view() const
        {
            return inText ? QByteArrayView(reinterpret_cast<const char *>(text.constData()),
                       text.size() * qsizetype(sizeof(char16_t)))
                          : QByteArrayView(bytes);
        }
    };

    void readRecord(const QString &cid, Context &context);
    void readValue(Context &context, Pending &record, const AttrMark &mark, char tag, bool applied);
    // Rebuilds the values of the records read so far (in parallel) and hands the records on in order.
    void flush(Context &context);
    void rebuildGroup(Window &window, const QList<int> &jobs) const;
    void rebuild(Rebuild &job, std::optional<QByteArray> &base) const;
    // The copy staged earlier in this package and not yet on disk, if any.
    const HeldCopy *heldCopy(const QString &staged) const;
    // Joins the thread of startStagedCopies.
    void joinStaging();
    // The stage folder held open, made on first use.
    const FolderHandle &stageFolder();
    // The base of a value: the copy staged earlier in this package, else the base copy on disk (of
    // `expectedSize` bytes when latestBaseSize was asked for it).
    std::optional<QByteArray> latestBase(
        const QString &cid, std::int64_t mask, qint64 expectedSize = -1) const;
    // The length of that base, read from the file system without reading the copy (0 when none).
    qint64 latestBaseSize(const QString &cid, std::int64_t mask) const;
    void finish(Context &context, Pending &record, Window &window);
    void decodeDeleteRegion(const Folders &folders, const RecordCallback &callback);
    void removeDeleted(const Folders &folders, const QString &cid);
    void skip(qint64 length);
    bool hasTrailer(const AttrMark &mark) const;
    void stage(const Context &context, const QString &cid, const AttrMark &mark, HeldCopy copy);

    QFile _file;
    qint64 _fileLength = 0;
    std::int64_t _clientSequence;
    int _version = 0;
    QString _deviceId;
    std::int64_t _sequence = 0;
    bool _isIntact = false;
    QStringList _stagedFiles;
    // Copies kept back by deferStaging.
    QList<HeldCopy> _pendingCopies;
    // The copies _staging writes, kept until it is joined: a later change of one of them is
    // rebuilt on these bytes, not on a file that may be half written.
    QList<HeldCopy> _writingCopies;
    qint64 _writingBytes = 0;
    qint64 _pendingBytes = 0;
    // The values staged so far: (cid, mask).
    QSet<std::pair<QString, std::int64_t>> _stagedSet;
    QString _diffPath;
    // The diff folder and the stage folder held open: the base copies are read and the staged
    // copies written by name, without a walk of the whole path each.
    std::unique_ptr<FolderHandle> _diffFolder;
    std::unique_ptr<FolderHandle> _stageFolder;
    QStringList _deletedCids;
    QSet<QString> _onlyCids;
    qint64 _updateRegionLength = 0;
    // The rebuilds of one window run on the pool given by rebuildOn, else on one of the decoder's
    // own, made on first use.
    QThreadPool *_sharedPool = nullptr;
    std::unique_ptr<RebuildPool> _pool;
    // The first failure of the copies written by _staging.
    std::exception_ptr _stagingError;
    // Writes the copies handed over by startStagedCopies; joined before they are asked for again,
    // and first of all members when the decoder goes.
    std::jthread _staging;
};
