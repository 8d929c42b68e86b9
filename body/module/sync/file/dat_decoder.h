#pragma once

#include "module/sync/document/attr_mark.h"
#include "module/sync/document/document_special_client.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Reads a change package of version 1 to 6 and hands every record with changes this device does
// not hold yet to a callback. Rebuilds diff-transfer values from their base copies, writes file
// values into the decode folder, stages the new base copies and, for a compaction package, reports
// the documents deleted since the client sequence and takes over the package's trash log.
// Every cid and file name is checked before it becomes part of a path; a file that ends inside a
// record fails instead of yielding stale bytes.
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
        // Keeps the new base copies in memory (up to a budget) until writeStagedCopies, so that the
        // caller can write them while other work runs. Copies beyond the budget are written at once.
        bool deferStaging = false;
    };

    // Opens the file and reads the header; a version above 6 fails with
    // "APP版本过低，请升级到最新版本".
    DatDecoder(const QString &filePath, std::int64_t clientSequence);
    ~DatDecoder();
    DatDecoder(const DatDecoder &) = delete;
    DatDecoder &operator=(const DatDecoder &) = delete;

    // Reads every record after the header. `fromSelf`: the package was written by this device, so
    // values that fail to rebuild are neither logged nor flagged.
    void decode(bool fromSelf, const Folders &folders, const RecordCallback &callback, const LevelOf &levelOf,
        const MarksOf &marksOf, const ErrorLog &logError = {});

    void closeDecoder();

    // Writes the staged copies kept back by deferStaging, in reading order (a later copy of the same
    // value replaces an earlier one). Does nothing when none is waiting.
    void writeStagedCopies();

    int version() const { return _version; }
    const QString &deviceId() const { return _deviceId; }
    std::int64_t sequence() const { return _sequence; }
    bool isIntact() const { return _isIntact; }
    std::int64_t clientSequence() const { return _clientSequence; }
    const QStringList &stagedFiles() const { return _stagedFiles; }
    qint64 updateRegionLength() const { return _updateRegionLength; }
    // The documents the package deleted, when their files were left in place (deferRemoval).
    const QStringList &deletedCids() const { return _deletedCids; }

private:
    struct Context;

    void decodeRecord(const QString &cid, Context &context);
    bool readValue(Context &context, const AttrMark &mark, char tag, bool applied, QVariant &value);
    bool rebuild(Context &context, const AttrMark &mark, QByteArray &bytes);
    void decodeDeleteRegion(const Folders &folders, const RecordCallback &callback);
    void removeDeleted(const Folders &folders, const QString &cid);
    void skip(qint64 length);
    bool hasTrailer(const AttrMark &mark) const;
    void stage(const Context &context, const AttrMark &mark, const QByteArray &bytes);

    QFile _file;
    qint64 _fileLength = 0;
    std::int64_t _clientSequence;
    int _version = 0;
    QString _deviceId;
    std::int64_t _sequence = 0;
    bool _isIntact = false;
    QStringList _stagedFiles;
    // Copies kept back by deferStaging: the staged path and the bytes.
    QList<std::pair<QString, QByteArray>> _pendingCopies;
    qint64 _pendingBytes = 0;
    QStringList _deletedCids;
    qint64 _updateRegionLength = 0;
};
