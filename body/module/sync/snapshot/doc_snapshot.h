#pragma once

#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/document/fill_document_attr.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

class DocSyncClient;

// Snapshots of the engine: writing every live document of a user into one file, and restoring such
// a file into the current user's library, add-only.
//
// A restore first reads the whole file once to check it (cids, names, lengths, tags, attributes),
// so a damaged or hostile file fails before anything is written. It then creates the documents it
// does not hold yet in pages: each page's document rows and entity rows in one transaction, memory
// bounded by the page. Documents whose cid exists already are left as they are, so restoring the
// same file twice adds nothing the second time.
class DocSnapshot
{
public:
    explicit DocSnapshot(DocSyncClient &client);

    // Writes "<folder>/<name>.bak" (the default name from the local time when none) with the
    // documents of `uid` (the engine's user when none) and answers the file; with gzip the file
    // holds the gzip compression of those bytes.
    QCoro::Task<QString> snapshot(
        QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip);
    // Restores a plain or gzip-compressed snapshot file into the engine's current user.
    QCoro::Task<> recover(QString file);

    static QString defaultName(const QDateTime &time);
    static constexpr int gzipLevel = 6;

private:
    // Reads the page's values whole (references as cids) and appends its records.
    QCoro::Task<> writePage(
        const OperateContext &context, QList<DocumentClient> &documents, class BakEncoder &encoder);
    QCoro::Task<> _recover(QString file);
    // cids of the snapshot (and the cids its references name) -> their row ids in the library.
    QCoro::Task<QHash<QString, std::int64_t>> existingIds(const OperateContext &context, QStringList cids);
    QCoro::Task<> restorePage(const OperateContext &context, QList<DocumentSpecialClient> page,
        const QHash<QString, std::int64_t> &ids, QSet<QString> &warned);

    DocSyncClient &_client;
};
