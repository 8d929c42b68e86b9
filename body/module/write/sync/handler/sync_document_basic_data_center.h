#pragma once

#include "module/sync/repository/document_basic_data_center.h"
#include "tool/storage/setting_keys.h"

#include <nlohmann/json.hpp>

// The engine's sync records and per-user values, kept on the UI thread: every record operation is
// one task to "WriterDocumentBasicDao", every value one task to the settings handler "kv".
class SyncDocumentBasicDataCenter : public DocumentBasicDataCenter
{
public:
    QCoro::Task<> createDocuments(std::int64_t uid, QList<DocumentSpecialClient> &documents) override;
    QCoro::Task<> modifyDocuments(std::int64_t uid, QList<DocumentClient> documents) override;
    QCoro::Task<> modifyPidDocuments(std::int64_t uid, QList<DocumentClient> documents) override;
    QCoro::Task<> deleteDocuments(std::int64_t uid, QList<DocumentClient> documents) override;
    QCoro::Task<std::int64_t> countDocument(std::int64_t uid, int type) override;

    QCoro::Task<QList<DocumentClient>> queryById(std::int64_t uid, QList<std::int64_t> ids) override;
    QCoro::Task<QList<DocumentId>> queryIdById(std::int64_t uid, QList<std::int64_t> ids) override;
    QCoro::Task<QList<DocumentClient>> queryByCid(std::int64_t uid, QStringList cids) override;
    QCoro::Task<QList<DocumentId>> queryIdByCid(std::int64_t uid, QStringList cids) override;
    QCoro::Task<QList<DocumentClient>> queryByUnDeleted(std::int64_t uid, int page) override;
    QCoro::Task<QList<DocumentClient>> queryWaitUpload(std::int64_t uid, int page) override;
    QCoro::Task<QList<DocumentClient>> queryInCompress(std::int64_t uid, int page) override;
    QCoro::Task<QList<DocumentClient>> queryDocumentConflicted(std::int64_t uid) override;
    QCoro::Task<bool> queryHasConflicted(std::int64_t uid) override;
    QCoro::Task<bool> queryIsSynced(std::int64_t uid) override;
    QCoro::Task<bool> queryIsNeedUpload(std::int64_t uid) override;
    QCoro::Task<QList<std::int64_t>> queryInCleanUnEntity(std::int64_t uid) override;

    QCoro::Task<std::int64_t> getSequence(std::int64_t uid) override;
    QCoro::Task<> setSequence(std::int64_t uid, std::int64_t sequence) override;
    QCoro::Task<std::int64_t> getCloudSize(std::int64_t uid) override;
    QCoro::Task<> setCloudSize(std::int64_t uid, std::int64_t size) override;
    QCoro::Task<> setDeletedSize(std::int64_t uid, std::int64_t size) override;
    QCoro::Task<> setSequenceAndCloudSize(
        std::int64_t uid, std::int64_t sequence, std::int64_t size) override;
    QCoro::Task<> settleCommit(
        std::int64_t uid, std::int64_t sequence, std::int64_t cloudSize, bool clearPending) override;
    QCoro::Task<bool> getCompress(std::int64_t uid) override;
    QCoro::Task<> setCompress(std::int64_t uid, bool compress) override;
    QCoro::Task<bool> getManualSync(std::int64_t uid) override;
    QCoro::Task<> setManualSync(std::int64_t uid, bool manual) override;
    QCoro::Task<std::int64_t> getPendingCommit(std::int64_t uid) override;
    QCoro::Task<> setPendingCommit(std::int64_t uid, std::int64_t sequence) override;

    // The column maps of a record: for an insert the ten stored fields from "cid" to "pid"; for an
    // update "id" first.
    static nlohmann::ordered_json insertMap(const DocumentClient &document);
    static nlohmann::ordered_json updateMap(const DocumentClient &document);
    // An update that leaves the stored cid alone (for a row found by its cid).
    static nlohmann::ordered_json updateMapKeepingCid(const DocumentClient &document);

    // The settings keys of the per-user values.
    static QString sequenceKey(std::int64_t uid) { return setting_keys::syncSequence(uid); }
    static QString cloudSizeKey(std::int64_t uid) { return setting_keys::syncCloudSize(uid); }
    static QString deletedSizeKey(std::int64_t uid) { return setting_keys::syncDeletedSize(uid); }
    static QString compressKey(std::int64_t uid) { return QStringLiteral("compress:%1").arg(uid); }
    static QString manualSyncKey(std::int64_t uid) { return QStringLiteral("manualSync:%1").arg(uid); }
    static QString pendingCommitKey(std::int64_t uid) { return setting_keys::syncPendingCommit(uid); }
};
