#pragma once

#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"
#include "module/sync/engine_lock.h"
#include "module/sync/repository/document_status_manager.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class DocSyncClient;

// Merges one change package into this device's documents (DocSyncClient::applyDatFile). The package
// is read whole before anything is written: a package that is truncated, of an unknown version, of
// an unregistered type or with a cid or file name that cannot name a path fails while the documents,
// the tables and the files stay as they were. The merge then runs under the engine lock and writes
// the document rows and entity rows of the package in one transaction:
//   - a document new to this device is created;
//   - a changed attribute is written, unless both sides changed it: an attribute the author settles
//     (a chapter's title, text, word count...) keeps the local value and the other side's value is
//     kept beside it as a conflict copy; for types that keep the latest (outlines, elements) the
//     newer "updatedAt" wins, equal times keep the local value; any other attribute keeps the local
//     value;
//   - a deleted document goes with its files; the entities that depend on it and that the package did
//     not delete are deleted as local deletions (they reach the cloud with the next upload);
//   - a package this device uploaded itself writes no values, only the document rows' history;
//   - a value of another device's package that cannot be rebuilt here (its patch does not fit the
//     base copy) keeps the local value and flags the document (status 1); the document is listed for
//     repair (RepairList) and the session is told (DocSyncClient::noteValuesNotApplied).
// The local sequence moves to the package's only after the merge succeeded.
class DatFileApplier
{
public:
    explicit DatFileApplier(DocSyncClient &client);

    // Answers the package sequence. `batch` (when given) collects the status notices; it must outlive
    // the call.
    QCoro::Task<std::int64_t> apply(std::int64_t localSequence, QString file,
        DocumentStatusManager::Batch *batch, bool firstDownload, bool linearSequence);

private:
    struct Package;

    QCoro::Task<std::int64_t> merge(Package &package, DocumentStatusManager::Batch *batch);
    // Reads the local value of the type's keep-latest attribute and decides whether it wins.
    QCoro::Task<bool> localIsLatest(
        OperateContext context, const DocumentClient &local, const DocumentSpecialClient &remote);
    // Turns the cids of reference values into local ids (0 with a warning when none is found).
    QCoro::Task<> mapReferences(
        QList<DocumentSpecialClient> &created, QList<DocumentSpecialClient> &modified);

    DocSyncClient &_client;
};
