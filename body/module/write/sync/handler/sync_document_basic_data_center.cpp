/*
 * Carries the sync engine's record operations and per-user sync values over to the UI thread and
 * brings the answers back as coroutine tasks. Record methods turn documents into JSON column maps
 * or id lists and hand them to the DAO through callUi; value methods build a key from the uid and
 * go through KeyValueHandler. The class adds no fields of its own. Sequence and size setters throw
 * when a value is not stored, while the compress and manual flags do not. The pending commit mark
 * is set separately and can be cleared together with the new sequence in settleCommit.
 */
#include "module/write/sync/handler/sync_document_basic_data_center.h"

#include "entity/sync/document/document_message.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "module/processor/calls/writer_document_basic_dao_calls.h"
#include "tool/log/common_log.h"
#include "tool/storage/key_value_handler.h"
#include "tool/tasks/ui_call.h"
#include "util/app_exception.h"

using Json = nlohmann::ordered_json;
namespace message = document_message;

namespace {

// A sync state the settings file did not take fails the sync, which then runs again; the values stay
// in memory as they match what the file already holds for the keys written before.
void requireStored(bool stored, const char *what, std::int64_t uid)
{
    if (!stored) {
        throw DocSyncException(SyncErrorCode::operateError,
            QStringLiteral("同步状态保存失败：%1未能写入设置文件 uid:%2")
                .arg(QString::fromUtf8(what))
                .arg(uid));
    }
}

PageNumber pageLength()
{
    return {DocumentBasicDataCenter::pageSize};
}

} // namespace

// Leaves out the id, since the row does not have one yet; createDocuments puts the ids returned by
// the insert into the documents.
Json SyncDocumentBasicDataCenter::insertMap(const DocumentClient &document)
{
    Json map = Json::object();
    message::putStoredFields(map, document);
    return map;
}

Json SyncDocumentBasicDataCenter::updateMap(const DocumentClient &document)
{
    Json map = Json::object();
    // ordered_json keeps insertion order, so id stays ahead of the stored fields.
    map["id"] = document.id;
    message::putStoredFields(map, document);
    return map;
}

Json SyncDocumentBasicDataCenter::updateMapKeepingCid(const DocumentClient &document)
{
    Json map = Json::object();
    map["id"] = document.id;
    message::putStoredFieldsButCid(map, document);
    return map;
}

// The list is held by reference across the await and changed in place, so the caller must keep it
// alive and unaltered until the task has finished.
QCoro::Task<> SyncDocumentBasicDataCenter::createDocuments(
    std::int64_t uid, QList<DocumentSpecialClient> &documents)
{
    ColumnMapRows maps;
    for (const DocumentSpecialClient &document : documents)
        maps.rows.push_back(insertMap(document));
    auto pending = callUi<WriterDocumentBasicDaoCalls::CreateDocuments>(uid, std::move(maps));
    const QList<std::optional<std::int64_t>> ids = co_await std::move(pending);
    // Ids are matched to documents by position, so a list of another length could give an id to
    // the wrong document or be read past its end.
    if (ids.size() != documents.size())
        throw AppException(QStringLiteral("新建文档的结果数目不一致"));
    // A row that was not inserted (its cid exists) answers no id; that document keeps its id.
    for (qsizetype i = 0; i < documents.size(); ++i) {
        // For example, the answers 7, none, 9 set the first and third document to 7 and 9 and
        // leave the second as it was.
        if (ids[i])
            documents[i].id = *ids[i];
    }
}

// Not a coroutine itself: the rows are built during the call and the DAO's task is returned
// directly, so the rows no longer depend on the documents parameter once this returns.
QCoro::Task<> SyncDocumentBasicDataCenter::modifyDocuments(std::int64_t uid, QList<DocumentClient> documents)
{
    return callUi<WriterDocumentBasicDaoCalls::ModifyDocuments>(
        uid, ColumnMapRows {message::fromList(documents, updateMap), {}});
}

QCoro::Task<> SyncDocumentBasicDataCenter::modifyPidDocuments(
    std::int64_t uid, QList<DocumentClient> documents)
{
    const auto pidMap = [](const DocumentClient &document) {
        // Only id and pid go into the row. A missing pid is sent as an explicit null instead of
        // being left out, so document 5 without one gives id 5 and pid null.
        return Json {{"id", document.id}, {"pid", document.pid ? Json(*document.pid) : Json(nullptr)}};
    };
    return callUi<WriterDocumentBasicDaoCalls::ModifyDocuments>(
        uid, ColumnMapRows {message::fromList(documents, pidMap), {}});
}

// Only the ids are sent; the other fields of the records play no part in the deletion call.
QCoro::Task<> SyncDocumentBasicDataCenter::deleteDocuments(std::int64_t uid, QList<DocumentClient> documents)
{
    QList<std::int64_t> ids;
    for (const DocumentClient &document : documents)
        ids.append(document.id);
    return callUi<WriterDocumentBasicDaoCalls::DeleteDocuments>(uid, std::move(ids));
}

QCoro::Task<std::int64_t> SyncDocumentBasicDataCenter::countDocument(std::int64_t uid, int type)
{
    return callUi<WriterDocumentBasicDaoCalls::CountDocument>(uid, type);
}

QCoro::Task<QList<DocumentClient>> SyncDocumentBasicDataCenter::queryById(
    std::int64_t uid, QList<std::int64_t> ids)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryById>(uid, std::move(ids));
}

QCoro::Task<QList<DocumentId>> SyncDocumentBasicDataCenter::queryIdById(
    std::int64_t uid, QList<std::int64_t> ids)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryIdById>(uid, std::move(ids));
}

QCoro::Task<QList<DocumentClient>> SyncDocumentBasicDataCenter::queryByCid(std::int64_t uid, QStringList cids)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryByCid>(uid, std::move(cids));
}

QCoro::Task<QList<DocumentId>> SyncDocumentBasicDataCenter::queryIdByCid(std::int64_t uid, QStringList cids)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryIdByCid>(uid, std::move(cids));
}

// The page is passed on unchanged with the shared page size, so a caller that wants everything has
// to ask for further pages itself; queryWaitUpload and queryInCompress work the same way.
QCoro::Task<QList<DocumentClient>> SyncDocumentBasicDataCenter::queryByUnDeleted(std::int64_t uid, int page)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryByUnDeleted>(uid, PageNumber {page}, pageLength());
}

QCoro::Task<QList<DocumentClient>> SyncDocumentBasicDataCenter::queryWaitUpload(std::int64_t uid, int page)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryWaitUpload>(uid, PageNumber {page}, pageLength());
}

QCoro::Task<QList<DocumentClient>> SyncDocumentBasicDataCenter::queryInCompress(std::int64_t uid, int page)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryInCompress>(uid, PageNumber {page}, pageLength());
}

QCoro::Task<QList<DocumentClient>> SyncDocumentBasicDataCenter::queryDocumentConflicted(std::int64_t uid)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryDocumentConflicted>(uid);
}

QCoro::Task<bool> SyncDocumentBasicDataCenter::queryHasConflicted(std::int64_t uid)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryHasConflicted>(uid);
}

QCoro::Task<bool> SyncDocumentBasicDataCenter::queryIsSynced(std::int64_t uid)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryIsSynced>(uid);
}

QCoro::Task<bool> SyncDocumentBasicDataCenter::queryIsNeedUpload(std::int64_t uid)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryIsNeedUpload>(uid);
}

QCoro::Task<QList<std::int64_t>> SyncDocumentBasicDataCenter::queryInCleanUnEntity(std::int64_t uid)
{
    return callUi<WriterDocumentBasicDaoCalls::QueryInCleanUnEntity>(uid);
}

QCoro::Task<std::int64_t> SyncDocumentBasicDataCenter::getSequence(std::int64_t uid)
{
    auto pending = KeyValueHandler::optInt(sequenceKey(uid));
    const qint64 value = co_await std::move(pending);
    co_return value;
}

// Completes only after the handler has reported the outcome; a sequence it could not store raises
// DocSyncException, so an awaiting caller does not go on as if it were saved.
QCoro::Task<> SyncDocumentBasicDataCenter::setSequence(std::int64_t uid, std::int64_t sequence)
{
    auto pending = KeyValueHandler::setInt(sequenceKey(uid), sequence);
    const bool stored = co_await std::move(pending);
    requireStored(stored, "同步序号", uid);
}

QCoro::Task<std::int64_t> SyncDocumentBasicDataCenter::getCloudSize(std::int64_t uid)
{
    auto pending = KeyValueHandler::optInt(cloudSizeKey(uid));
    const qint64 value = co_await std::move(pending);
    co_return value;
}

QCoro::Task<> SyncDocumentBasicDataCenter::setCloudSize(std::int64_t uid, std::int64_t size)
{
    auto pending = KeyValueHandler::setInt(cloudSizeKey(uid), size);
    const bool stored = co_await std::move(pending);
    requireStored(stored, "云端大小", uid);
}

// Both values go in one handler call, so there is no await between them at which the sync could
// stop with a new sequence and an old cloud size.
QCoro::Task<> SyncDocumentBasicDataCenter::setSequenceAndCloudSize(
    std::int64_t uid, std::int64_t sequence, std::int64_t size)
{
    auto pending = KeyValueHandler::setInts({{sequenceKey(uid), sequence}, {cloudSizeKey(uid), size}});
    const bool stored = co_await std::move(pending);
    requireStored(stored, "同步序号和云端大小", uid);
}

QCoro::Task<> SyncDocumentBasicDataCenter::settleCommit(
    std::int64_t uid, std::int64_t sequence, std::int64_t cloudSize, bool clearPending)
{
    QStringList removed;
    // The mark is removed in the same change that stores the sequence. With clearPending false the
    // list stays empty and this change does not touch the mark.
    if (clearPending)
        removed.append(pendingCommitKey(uid));
    // The deleted size restarts from 0 with the new cloud size. For sequence 120 and cloud size
    // 5000 the change writes 120, 5000 and 0.
    auto pending = KeyValueHandler::change(
        {{sequenceKey(uid), sequence}, {cloudSizeKey(uid), cloudSize}, {deletedSizeKey(uid), 0}}, removed);
    const bool stored = co_await std::move(pending);
    requireStored(stored, "同步序号和云端大小", uid);
}

QCoro::Task<> SyncDocumentBasicDataCenter::setDeletedSize(std::int64_t uid, std::int64_t size)
{
    auto pending = KeyValueHandler::setInt(deletedSizeKey(uid), size);
    const bool stored = co_await std::move(pending);
    requireStored(stored, "已删除大小", uid);
}

QCoro::Task<bool> SyncDocumentBasicDataCenter::getCompress(std::int64_t uid)
{
    return KeyValueHandler::optBool(compressKey(uid));
}

QCoro::Task<> SyncDocumentBasicDataCenter::setCompress(std::int64_t uid, bool compress)
{
    auto pending = KeyValueHandler::setBool(compressKey(uid), compress);
    co_await std::move(pending);
}

// Relies on optBool's answer for a missing key, because setManualSync stores true for on and
// removes the key for off, without ever writing false.
QCoro::Task<bool> SyncDocumentBasicDataCenter::getManualSync(std::int64_t uid)
{
    return KeyValueHandler::optBool(manualSyncKey(uid));
}

QCoro::Task<> SyncDocumentBasicDataCenter::setManualSync(std::int64_t uid, bool manual)
{
    // Off is the absence of the key.
    if (manual) {
        auto pending = KeyValueHandler::setBool(manualSyncKey(uid), true);
        co_await std::move(pending);
    } else {
        auto pending = KeyValueHandler::remove(manualSyncKey(uid));
        co_await std::move(pending);
    }
}

// A cleared mark has no key, so the answer then is whatever optInt gives for an absent one.
QCoro::Task<std::int64_t> SyncDocumentBasicDataCenter::getPendingCommit(std::int64_t uid)
{
    auto pending = KeyValueHandler::optInt(pendingCommitKey(uid));
    const qint64 value = co_await std::move(pending);
    co_return value;
}

QCoro::Task<> SyncDocumentBasicDataCenter::setPendingCommit(std::int64_t uid, std::int64_t sequence)
{
    // None is the absence of the key. A mark kept only in memory is lost in a crash, so a commit
    // whose mark cannot be stored does not go ahead; a mark that stays after a failed clear only
    // costs delete records until the next clear.
    if (sequence != 0) {
        // The outcome is awaited here, so a caller that awaits this method before committing knows
        // the mark is stored.
        auto pending = KeyValueHandler::setInt(pendingCommitKey(uid), sequence);
        const bool stored = co_await std::move(pending);
        if (!stored)
            throw AppException(QStringLiteral("同步状态保存失败，本次不上传"));
    } else {
        auto pending = KeyValueHandler::remove(pendingCommitKey(uid));
        const bool removed = co_await std::move(pending);
        if (!removed)
            CommonLog::logWarn(QStringLiteral("待确认提交标记未能清除 uid:%1").arg(uid));
    }
}
