#pragma once

#include "entity/sync/document/document_attr.h"
#include "entity/sync/document/document_client.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Writes one change package (version 6): the 41-byte header, one record per document and, in a
// compaction package, the delete region with a copy of the trash log. Diff-transfer values of a
// package that is not intact travel as a patch against their base copy, and their new bytes are
// staged for the commit.
class DatEncoder
{
public:
    // Opens the file (earlier content discarded) and writes the header. The device id must be 32
    // ASCII characters.
    DatEncoder(
        const QString &deviceId, const QString &filePath, std::int64_t sequence, bool isIntact = false);
    ~DatEncoder();
    DatEncoder(const DatEncoder &) = delete;
    DatEncoder &operator=(const DatEncoder &) = delete;

    // Appends one record per document; `attrs[i]` are the values of `documents[i]` in mark order.
    // Adds each record's length to the document's size (sets it in an intact package). Fails with
    // "sizeLimit" after the record that took the file past `sizeLimit` bytes.
    void encodeUpdateRegion(const QString &diffPath, const QList<DocumentClient *> &documents,
        const QList<QList<DocumentAttrPtr>> &attrs, std::optional<qint64> sizeLimit = std::nullopt);

    // Appends the delete marker and the whole trash log; nothing when the log does not exist.
    void encodeDeleteRegion(const QString &trashPath);

    // Flushes and closes the file. Fails when the package could not be written completely.
    void finishEncode();
    // Closes and deletes the file, ignoring errors.
    void deleteEncode();

    QString filePath() const { return _file.fileName(); }
    const QStringList &stagedFiles() const { return _stagedFiles; }
    std::optional<qint64> lengthBeforeDelete() const { return _lengthBeforeDelete; }
    std::int64_t deletedSize() const { return _deletedSize; }
    std::int64_t sequence() const { return _sequence; }
    bool isIntact() const { return _isIntact; }

private:
    void encodeValue(const QString &diffPath, const QString &cid, const DocumentAttr &attr);
    void encodeDiffBytes(
        const QString &diffPath, const QString &cid, std::int64_t mask, const QByteArray &bytes);

    QFile _file;
    std::int64_t _sequence;
    bool _isIntact;
    QStringList _stagedFiles;
    std::optional<qint64> _lengthBeforeDelete;
    std::int64_t _deletedSize = 0;
};
