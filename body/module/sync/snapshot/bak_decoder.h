#pragma once

#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/document_special_client.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

// Reads a snapshot file of version 0 to 4, record by record. Every cid and file name is checked
// before it becomes part of a path, every length against what the file still holds, and every
// value's tag against its attribute's kind: a damaged or hostile file fails with a clear error
// before its record is handed on.
class BakDecoder
{
public:
    using DocumentCallback = std::function<void(DocumentSpecialClient &&document)>;
    using LevelOf = std::function<int(int type)>;
    // The type's marks by mask; fails for a type that is not registered.
    using MarkMapOf = std::function<QMap<qint64, AttrMarkPtr>(int type)>;

    // Opens the file and reads the header; a version above 4 fails with "APP版本过低，不支持该快照文件".
    explicit BakDecoder(const QString &file);
    ~BakDecoder();
    BakDecoder(const BakDecoder &) = delete;
    BakDecoder &operator=(const BakDecoder &) = delete;

    // Reads every record and hands each one on, in file order. File values are extracted to
    // "<decodeFolder>/<cid>/<mask>/<name>".
    void decode(const QString &decodeFolder, const DocumentCallback &callback, const LevelOf &levelOf,
        const MarkMapOf &markMapOf);

    bool atEnd() const { return _file.pos() >= _fileLength; }
    // The next record, every value checked against its attribute's mark (a refusal names the mark's
    // rule and the cid). With an empty decode folder the record is only checked: file contents are
    // skipped and texts other than document references are left empty.
    DocumentSpecialClient decodeNext(
        const QString &decodeFolder, const LevelOf &levelOf, const MarkMapOf &markMapOf);

    // The cid of the next record without reading past it (empty at the end of the file).
    QString peekCid();

    // The single-bit values of the mask, lowest first.
    static QList<qint64> _splitBits(qint64 mask);

    void closeDecoder();

    int version() const { return _version; }
    std::int64_t timestamp() const { return _timestamp; }

private:
    QVariant readValue(const QString &decodeFolder, const QString &cid, const AttrMark &mark, int tag);
    QVariant readFile(const QString &decodeFolder, const QString &cid, const AttrMark &mark);
    const QMap<qint64, AttrMarkPtr> &marksOf(int type, const MarkMapOf &markMapOf);

    QFile _file;
    qint64 _fileLength = 0;
    int _version = 0;
    std::int64_t _timestamp = 0;
    QHash<int, QMap<qint64, AttrMarkPtr>> _marks;
};
