/*
 * Declares a holder that shares ownership of three data centres and offers their operations under
 * one signature style, with an operate context first. Lists are mostly taken by value and moved
 * on, so a caller that no longer needs its list can move it in. The calls fall into three groups:
 * sync records with the per-user values, entity rows by type, and combined writes of both. Only
 * the last group depends on the optional write data centre; a combined write starts with
 * nextDocumentId for new rows or dependents for deleted ones, then write or create.
 */
#pragma once

#include "entity/sync/document/document_id.h"
#include "module/sync/repository/document_basic_data_center.h"
#include "module/sync/repository/document_write.h"
#include "module/sync/repository/typing_document_entity_data_center.h"

#include <memory>

// The one door through which the engine reads and writes sync records, entity rows and the per-user
// sync values: each call passes the operate context's user on to the data centre that serves it.
class DocumentRepositoryHolder
{
public:
    // With the default null for write, the holder still serves records, values and entity rows;
    // nextDocumentId, dependents, write and create then throw AppException when called.
    DocumentRepositoryHolder(std::shared_ptr<DocumentBasicDataCenter> basic,
        std::shared_ptr<TypingDocumentEntityDataCenter> entity,
        std::shared_ptr<DocumentWriteDataCenter> write = nullptr);

    // Direct access for callers that need more than the forwarded calls. The reference is borrowed
    // from the holder's shared pointer, and the caller has to pass the user id itself, since no
    // context is translated on this way.
    DocumentBasicDataCenter &basic() const { return *_basic; }
    TypingDocumentEntityDataCenter &entity() const { return *_entity; }

    // `records` must outlive the call; each one receives the id of its new row.
    QCoro::Task<> createDocuments(OperateContext context, QList<DocumentSpecialClient> &records);
    // Touches the sync records only. Changes to the entity's own columns go through
    // modifyDocumentEntity or, when both must hold together, through write.
    QCoro::Task<> modifyDocuments(OperateContext context, QList<DocumentClient> records);
    QCoro::Task<> modifyPidDocuments(OperateContext context, QList<DocumentClient> records);
    QCoro::Task<> deleteDocuments(OperateContext context, QList<DocumentClient> records);
    QCoro::Task<QList<DocumentClient>> queryById(OperateContext context, QList<std::int64_t> ids);
    QCoro::Task<QList<DocumentId>> queryIdById(OperateContext context, QList<std::int64_t> ids);
    QCoro::Task<QList<DocumentClient>> queryByCid(OperateContext context, QStringList cids);
    QCoro::Task<QList<DocumentId>> queryIdByCid(OperateContext context, QStringList cids);
    QCoro::Task<QList<DocumentClient>> queryByUnDeleted(OperateContext context, int page);
    QCoro::Task<QList<DocumentClient>> queryInCompress(OperateContext context, int page);
    QCoro::Task<QList<DocumentClient>> queryWaitUpload(OperateContext context, int page);
    QCoro::Task<QList<DocumentClient>> queryDocumentConflicted(OperateContext context);
    QCoro::Task<bool> queryHasConflicted(OperateContext context);
    QCoro::Task<bool> queryIsSynced(OperateContext context);
    QCoro::Task<bool> queryIsNeedUpload(OperateContext context);
    QCoro::Task<QList<std::int64_t>> queryInCleanUnEntity(OperateContext context);
    QCoro::Task<std::int64_t> countDocument(OperateContext context, int type);

    QCoro::Task<std::int64_t> getSequence(OperateContext context);
    // The sequence is the point from which CheckoutStep asks the service for changes; a download
    // that starts at 0 is treated as the account's first.
    QCoro::Task<> setSequence(OperateContext context, std::int64_t sequence);
    QCoro::Task<std::int64_t> getCloudSize(OperateContext context);
    QCoro::Task<> setCloudSize(OperateContext context, std::int64_t size);
    QCoro::Task<> setDeletedSize(OperateContext context, std::int64_t size);
    QCoro::Task<> setSequenceAndCloudSize(OperateContext context, std::int64_t sequence, std::int64_t size);
    // Takes the values of a finished commit together; clearPending says whether the pending commit
    // is to be cleared along with them.
    QCoro::Task<> settleCommit(
        OperateContext context, std::int64_t sequence, std::int64_t cloudSize, bool clearPending);
    QCoro::Task<bool> getCompress(OperateContext context);
    QCoro::Task<> setCompress(OperateContext context, bool compress);
    QCoro::Task<bool> getManualSync(OperateContext context);
    QCoro::Task<> setManualSync(OperateContext context, bool manual);
    QCoro::Task<std::int64_t> getPendingCommit(OperateContext context);
    QCoro::Task<> setPendingCommit(OperateContext context, std::int64_t sequence);

    QCoro::Task<> createDocumentEntity(
        OperateContext context, QList<DocumentSpecialClient> records, bool firstDownload);
    QCoro::Task<> modifyDocumentEntity(
        OperateContext context, QList<DocumentSpecialClient> records, bool firstDownload);
    // Answers through the requests, since the task itself carries no result.
    QCoro::Task<> fillDocumentEntity(OperateContext context, QList<FillDocumentAttr> requests);
    // The ids of the dependent entities.
    QCoro::Task<QList<std::int64_t>> deleteDocumentEntity(
        OperateContext context, QList<DocumentClient> records);

    // Document rows and entity rows in one transaction (fails when no write data centre was given).
    QCoro::Task<std::int64_t> nextDocumentId(OperateContext context);
    QCoro::Task<QList<std::int64_t>> dependents(OperateContext context, QList<DocumentClient> documents);
    // Takes any mix of creates, modifies and deletes; create is the narrower call for new
    // documents with their entity rows.
    QCoro::Task<> write(OperateContext context, DocumentWrite write);
    QCoro::Task<> create(OperateContext context, QList<DocumentSpecialClient> documents);

private:
    // Returns the write data centre or throws, so callers never see a null.
    DocumentWriteDataCenter &requireWrite() const;

    // May be null, unlike the two below; use it through requireWrite.
    std::shared_ptr<DocumentWriteDataCenter> _write;
    std::shared_ptr<DocumentBasicDataCenter> _basic;
    std::shared_ptr<TypingDocumentEntityDataCenter> _entity;
};
