#pragma once

#include "entity/sync/document/document_client.h"

#include <QIODevice>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The trash log: records of the documents deleted through sync, appended at the end and read from
// the end backwards. A record is the entries joined by "," (cid, plus the type in decimal for
// documents of level 2 or less), the text's length as u32 and the package sequence as u32.
class TrashFile
{
public:
    using RecordCallback = std::function<void(std::int64_t sequence, const QList<DocumentIdentity> &entries)>;
    // Answers false to stop the walk.
    using RecordVisitor = std::function<bool(std::int64_t sequence, const QList<DocumentIdentity> &entries)>;

    // Appends one record; creates the file when absent. The record reaches the file in one write.
    static void appendTrashFile(
        const QString &path, std::int64_t sequence, const QList<DocumentClient> &deleted);

    // Calls back once per record, newest first. Does nothing when the file is absent.
    static void parseTrashFile(const QString &path, const RecordCallback &callback);

    // Walks the records that lie in [begin, end) of an open file, newest first. Fails with
    // DocSyncException when a record does not fit the range or an entry is not a cid with an
    // optional decimal type.
    static void walkRecords(QIODevice &file, qint64 begin, qint64 end, const RecordVisitor &visitor);

    // The entry text of one record.
    static QByteArray entryText(const QList<DocumentClient> &deleted);
    static QList<DocumentIdentity> parseEntries(const QByteArray &text);
};
