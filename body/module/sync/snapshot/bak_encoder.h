#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/fill_document_attr.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <cstdint>

// Writes one snapshot file (version 4): the header, then one record per document with every
// attribute value whole. The file is written through a save file: it takes its name only in
// finishEncode, so a failed snapshot leaves neither a partial file nor a damaged earlier one.
class BakEncoder
{
public:
    // Creates the missing parent folders and writes the header (version 4, `timestamp` in Unix seconds).
    BakEncoder(const QString &file, std::int64_t timestamp);
    ~BakEncoder();
    BakEncoder(const BakEncoder &) = delete;
    BakEncoder &operator=(const BakEncoder &) = delete;

    // One record per document: documents[i] is described by fills[i], whose values are in mark
    // order; the record's mask is the document's `change`. References must already be cids (text).
    void encode(const QList<DocumentClient> &documents, const QList<FillDocumentAttr> &fills);

    // Puts the file in place; fails when it could not be written completely.
    void finishEncode();
    // Drops the file being written.
    void deleteEncode();

    QString filePath() const { return _file.fileName(); }
    std::int64_t timestamp() const { return _timestamp; }

private:
    void encodeValue(const DocumentAttr &attr);
    void encodeFile(const QString &path);

    QSaveFile _file;
    std::int64_t _timestamp;
};
