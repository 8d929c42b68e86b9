#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/document/emergency_level.h"
#include "module/sync/document_resource_manager.h"
#include "module/sync/engine_lock.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class DocSyncClient;

// The engine's public document interface on the worker: every change to a synchronised entity
// arrives here (through the "sync" executor), is checked against its type's marks, counted in the
// document's change bookkeeping, written back as the document row and the entity row, announced as
// a status notice and followed by a sync request at the caller's level (normal when none).
//
// Writes run under the engine lock. A document row and the entity row of the same operation are
// written in one UI-thread task and one transaction, so a failure leaves neither. Checks come
// before writes; a refusal leaves tables and folders as they were. File values are copied into
// attr/<cid>/<mask>/<name>, and nothing is written or deleted outside the user's folders.
class DocumentManager
{
public:
    explicit DocumentManager(DocSyncClient &client);

    // The new records in input order (each with the id its document row got); an empty input
    // answers at once with no notice and no sync request.
    QCoro::Task<QList<DocumentSpecialClient>> createDocuments(
        QList<QList<DocumentAttrPtr>> attrLists, std::optional<EmergencyLevel> level = std::nullopt);
    QCoro::Task<DocumentSpecialClient> createDocument(
        QList<DocumentAttrPtr> attrs, std::optional<EmergencyLevel> level = std::nullopt);

    // `records` as the caller read them (their `changed` counters are checked); one value list per
    // record. Answers the modified records, which the caller uses for its next change.
    QCoro::Task<QList<DocumentSpecialClient>> modifyDocuments(QList<DocumentClient> records,
        QList<QList<DocumentAttrPtr>> attrLists, std::optional<EmergencyLevel> level = std::nullopt);
    QCoro::Task<DocumentSpecialClient> modifyDocument(DocumentClient record, QList<DocumentAttrPtr> attrs,
        std::optional<EmergencyLevel> level = std::nullopt);

    // Deletes the documents, their attribute files and entity rows, and then the documents of the
    // entities that depend on them (a book's volumes, chapters, outlines and elements; a volume's
    // chapters) inside the same locked section. A never-uploaded document disappears; an uploaded
    // one stays as a tombstone (change -2) until its deletion is uploaded, and so does every one while
    // a package of this device may have been taken by the service unseen.
    QCoro::Task<> deleteDocuments(
        QList<std::int64_t> ids, std::optional<EmergencyLevel> level = std::nullopt);
    QCoro::Task<> deleteDocument(std::int64_t id, std::optional<EmergencyLevel> level = std::nullopt);

    // The records in the order of the ids; ClientDocSyncException 3101 when one is missing.
    QCoro::Task<QList<DocumentClient>> getDocumentClients(QList<std::int64_t> ids);
    // The record, or none when the id has none.
    QCoro::Task<std::optional<DocumentClient>> getDocumentClient(std::int64_t id);
    // Document rows of the type (tombstones included); with the trash, plus the type's entries in the
    // trash log.
    QCoro::Task<std::int64_t> countDocument(int type, bool withTrash);

    // Clears status flag 1 (a diff-transferred value failed to patch); other flags are refused.
    QCoro::Task<> removeStatusFlag(std::int64_t id, std::int64_t flag);
    // The next upload carries the document's diff-transferred values whole.
    QCoro::Task<> forceIntactSync(std::int64_t id);
    // "<file>.editable" beside a stored attribute file, copied unless it exists.
    QCoro::Task<QString> createEditableAttrFile(QString file);

    // The other side's values of the attributes in conflict, or none when there is no conflict.
    QCoro::Task<std::optional<DocumentSpecialClient>> getConflictData(std::int64_t id);
    // Settles the given attributes: keepLocal keeps this device's values (they still wait for
    // upload), otherwise the given values (the other side's) are written to the entity row.
    QCoro::Task<DocumentSpecialClient> resolveConflict(DocumentSpecialClient record, bool keepLocal);
    QCoro::Task<QList<DocumentClient>> findConflict();
    QCoro::Task<bool> hasConflicted();
    // True at once for the offline guest; otherwise true when no document has a change.
    QCoro::Task<bool> hasSynced();
    // True while the engine runs a session or its cloud driver is in the middle of a run (the engine
    // is idle between two of its steps).
    bool isSyncing() const;
    QCoro::Task<CloudStat> getCloudStat();
    QCoro::Task<std::int64_t> getCloudSequence();

    // Requests to the cloud driver; they never fail towards the caller.
    void sync(bool fateMode, bool showError);
    void checkout(bool showError);
    // Lets the upload of `sequence` replace an object already stored, then an immediate sync with
    // its errors shown.
    void uploadAllowOverwrite(std::int64_t sequence);
    // Marks a compaction for the next sync, then a checkout.
    QCoro::Task<> optimizeCloudSpace();
    // Deletes, at `important`, the documents whose entity row is missing.
    QCoro::Task<> cleanUnEntity();

    // The deletion of deleteDocuments for an operation that holds the engine lock (`owner`), without
    // notice and sync request: answers the records to announce.
    QCoro::Task<QList<DocumentClient>> deleteDocumentsHeld(
        QList<std::int64_t> ids, const EngineLock::Guard &owner);
    // Deletes the document's conflict copies and its extracted files, when they exist.
    static void cleanConflictData(const DocumentResourceManager &resources, const QString &cid);

    // The snapshot file of the user's live documents (the engine's user when none).
    QCoro::Task<QString> snapshot(
        QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip);
    // Restores a snapshot file, then asks for a sync at `normal` without showing errors.
    QCoro::Task<> recover(QString file);

private:
    QCoro::Task<> deleteLocked(QList<std::int64_t> ids, EmergencyLevel level, const EngineLock::Guard &owner,
        OperateContext context, DocumentResourceManager resources, QList<DocumentClient> &notice);
    // An operation works for the account it was asked for: it is refused once the engine moved to
    // another account while it waited for the lock.
    void requireUser(const OperateContext &context) const;
    void syncTrigger(std::optional<EmergencyLevel> level, bool showError = false);

    DocSyncClient &_client;
};
