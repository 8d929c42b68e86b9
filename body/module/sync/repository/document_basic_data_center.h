#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <cstdint>

// The engine's store of sync records (the `document` table) and of the per-user sync values
// ("sequence:", "cloudSize:", "deletedSize:", "compress:", "manualSync:", "pendingCommit:" followed
// by the uid).
// Every operation takes the uid whose store it works on. Pages hold 999 records and count from 1.
class DocumentBasicDataCenter
{
public:
    virtual ~DocumentBasicDataCenter() = default;

    static constexpr int pageSize = 999;

    // Inserts the records and sets each one's id from its new row; `documents` must outlive the call.
    virtual QCoro::Task<> createDocuments(std::int64_t uid, QList<DocumentSpecialClient> &documents) = 0;
    // Rewrites every stored field of the rows with these ids.
    virtual QCoro::Task<> modifyDocuments(std::int64_t uid, QList<DocumentClient> documents) = 0;
    // Writes only the parent link (`pid`) of the rows.
    virtual QCoro::Task<> modifyPidDocuments(std::int64_t uid, QList<DocumentClient> documents) = 0;
    virtual QCoro::Task<> deleteDocuments(std::int64_t uid, QList<DocumentClient> documents) = 0;
    virtual QCoro::Task<std::int64_t> countDocument(std::int64_t uid, int type) = 0;

    virtual QCoro::Task<QList<DocumentClient>> queryById(std::int64_t uid, QList<std::int64_t> ids) = 0;
    virtual QCoro::Task<QList<DocumentId>> queryIdById(std::int64_t uid, QList<std::int64_t> ids) = 0;
    virtual QCoro::Task<QList<DocumentClient>> queryByCid(std::int64_t uid, QStringList cids) = 0;
    virtual QCoro::Task<QList<DocumentId>> queryIdByCid(std::int64_t uid, QStringList cids) = 0;
    virtual QCoro::Task<QList<DocumentClient>> queryByUnDeleted(std::int64_t uid, int page) = 0;
    virtual QCoro::Task<QList<DocumentClient>> queryWaitUpload(std::int64_t uid, int page) = 0;
    virtual QCoro::Task<QList<DocumentClient>> queryInCompress(std::int64_t uid, int page) = 0;
    virtual QCoro::Task<QList<DocumentClient>> queryDocumentConflicted(std::int64_t uid) = 0;
    virtual QCoro::Task<bool> queryHasConflicted(std::int64_t uid) = 0;
    virtual QCoro::Task<bool> queryIsSynced(std::int64_t uid) = 0;
    virtual QCoro::Task<bool> queryIsNeedUpload(std::int64_t uid) = 0;
    virtual QCoro::Task<QList<std::int64_t>> queryInCleanUnEntity(std::int64_t uid) = 0;

    virtual QCoro::Task<std::int64_t> getSequence(std::int64_t uid) = 0;
    virtual QCoro::Task<> setSequence(std::int64_t uid, std::int64_t sequence) = 0;
    virtual QCoro::Task<std::int64_t> getCloudSize(std::int64_t uid) = 0;
    virtual QCoro::Task<> setCloudSize(std::int64_t uid, std::int64_t size) = 0;
    virtual QCoro::Task<> setDeletedSize(std::int64_t uid, std::int64_t size) = 0;
    // The sequence and the cloud size in one durable write: both are kept or neither.
    virtual QCoro::Task<> setSequenceAndCloudSize(std::int64_t uid, std::int64_t sequence, std::int64_t size)
        = 0;
    // A package the service took: the sequence it reached, the cloud size after it, no deleted size,
    // and the pending mark removed when `clearPending`, in one durable write.
    virtual QCoro::Task<> settleCommit(
        std::int64_t uid, std::int64_t sequence, std::int64_t cloudSize, bool clearPending)
        = 0;
    virtual QCoro::Task<bool> getCompress(std::int64_t uid) = 0;
    virtual QCoro::Task<> setCompress(std::int64_t uid, bool compress) = 0;
    virtual QCoro::Task<bool> getManualSync(std::int64_t uid) = 0;
    virtual QCoro::Task<> setManualSync(std::int64_t uid, bool manual) = 0;
    // The sequence of a package handed to the service whose taking this device has not seen (a
    // session ended between the two); 0 when none, and setting 0 removes it.
    virtual QCoro::Task<std::int64_t> getPendingCommit(std::int64_t uid) = 0;
    virtual QCoro::Task<> setPendingCommit(std::int64_t uid, std::int64_t sequence) = 0;
};
