/*
 * Hands each repository call to one of three data centres, passing on the user id from the operate
 * context in place of the context. Sync records and per-user values go to _basic, entity rows to
 * _entity, and the operations around a combined write to _write. None of the methods is a
 * coroutine: each returns the data centre's own task, so awaiting it awaits the data centre
 * directly and its failures arrive unchanged. The write data centre is optional and checked at
 * each use; the other two are dereferenced without a check and must be given.
 */
#include "module/sync/repository/document_repository_holder.h"

#include "util/app_exception.h"

DocumentRepositoryHolder::DocumentRepositoryHolder(std::shared_ptr<DocumentBasicDataCenter> basic,
    std::shared_ptr<TypingDocumentEntityDataCenter> entity, std::shared_ptr<DocumentWriteDataCenter> write)
    : _write(std::move(write))
    , _basic(std::move(basic))
    , _entity(std::move(entity))
{ }

// The methods that need _write go through here, so a holder built without one fails with this
// AppException instead of following a null pointer. Those callers are plain functions, so the
// exception leaves at the call itself, before there is a task to await.
DocumentWriteDataCenter &DocumentRepositoryHolder::requireWrite() const
{
    if (!_write)
        throw AppException(QStringLiteral("同步引擎缺少文档写入"));
    return *_write;
}

// The id is read, not claimed: two calls without a write between them may give the same one. The
// engine lock has to be held from here until the write or create that uses the id.
QCoro::Task<std::int64_t> DocumentRepositoryHolder::nextDocumentId(OperateContext context)
{
    return requireWrite().nextDocumentId(context.userId);
}

// Reads only, so the dependents are known before anything is deleted. deleteDocumentEntity gives
// them too, but only after the rows are gone.
QCoro::Task<QList<std::int64_t>> DocumentRepositoryHolder::dependents(
    OperateContext context, QList<DocumentClient> documents)
{
    return requireWrite().dependents(context.userId, std::move(documents));
}

// Document rows and entity rows go down as one unit here. The same work done through
// modifyDocuments and modifyDocumentEntity is two tasks, and a failure of the second leaves the
// first one stored.
QCoro::Task<> DocumentRepositoryHolder::write(OperateContext context, DocumentWrite write)
{
    return requireWrite().write(context.userId, std::move(write));
}

// The documents must already carry ids reserved through nextDocumentId. The list is moved on, not
// copied, so that the data centre can release the texts of a large batch as it goes.
QCoro::Task<> DocumentRepositoryHolder::create(OperateContext context, QList<DocumentSpecialClient> documents)
{
    return requireWrite().create(context.userId, std::move(documents));
}

// The list goes on by reference because the new ids are written back into the caller's records.
// This function returns as soon as it has the task, so the list has to live until that task has
// finished, not merely until the return.
QCoro::Task<> DocumentRepositoryHolder::createDocuments(
    OperateContext context, QList<DocumentSpecialClient> &records)
{
    return _basic->createDocuments(context.userId, records);
}

QCoro::Task<> DocumentRepositoryHolder::modifyDocuments(OperateContext context, QList<DocumentClient> records)
{
    return _basic->modifyDocuments(context.userId, std::move(records));
}

QCoro::Task<> DocumentRepositoryHolder::modifyPidDocuments(
    OperateContext context, QList<DocumentClient> records)
{
    return _basic->modifyPidDocuments(context.userId, std::move(records));
}

// Goes to _basic alone; the entity rows of these records are a separate call,
// deleteDocumentEntity, or part of a combined write.
QCoro::Task<> DocumentRepositoryHolder::deleteDocuments(OperateContext context, QList<DocumentClient> records)
{
    return _basic->deleteDocuments(context.userId, std::move(records));
}

QCoro::Task<QList<DocumentClient>> DocumentRepositoryHolder::queryById(
    OperateContext context, QList<std::int64_t> ids)
{
    return _basic->queryById(context.userId, std::move(ids));
}

QCoro::Task<QList<DocumentId>> DocumentRepositoryHolder::queryIdById(
    OperateContext context, QList<std::int64_t> ids)
{
    return _basic->queryIdById(context.userId, std::move(ids));
}

QCoro::Task<QList<DocumentClient>> DocumentRepositoryHolder::queryByCid(
    OperateContext context, QStringList cids)
{
    return _basic->queryByCid(context.userId, std::move(cids));
}

QCoro::Task<QList<DocumentId>> DocumentRepositoryHolder::queryIdByCid(
    OperateContext context, QStringList cids)
{
    return _basic->queryIdByCid(context.userId, std::move(cids));
}

QCoro::Task<QList<DocumentClient>> DocumentRepositoryHolder::queryByUnDeleted(
    OperateContext context, int page)
{
    return _basic->queryByUnDeleted(context.userId, page);
}

QCoro::Task<QList<DocumentClient>> DocumentRepositoryHolder::queryInCompress(OperateContext context, int page)
{
    return _basic->queryInCompress(context.userId, page);
}

QCoro::Task<QList<DocumentClient>> DocumentRepositoryHolder::queryWaitUpload(OperateContext context, int page)
{
    return _basic->queryWaitUpload(context.userId, page);
}

QCoro::Task<QList<DocumentClient>> DocumentRepositoryHolder::queryDocumentConflicted(OperateContext context)
{
    return _basic->queryDocumentConflicted(context.userId);
}

QCoro::Task<bool> DocumentRepositoryHolder::queryHasConflicted(OperateContext context)
{
    return _basic->queryHasConflicted(context.userId);
}

QCoro::Task<bool> DocumentRepositoryHolder::queryIsSynced(OperateContext context)
{
    return _basic->queryIsSynced(context.userId);
}

QCoro::Task<bool> DocumentRepositoryHolder::queryIsNeedUpload(OperateContext context)
{
    return _basic->queryIsNeedUpload(context.userId);
}

QCoro::Task<QList<std::int64_t>> DocumentRepositoryHolder::queryInCleanUnEntity(OperateContext context)
{
    return _basic->queryInCleanUnEntity(context.userId);
}

QCoro::Task<std::int64_t> DocumentRepositoryHolder::countDocument(OperateContext context, int type)
{
    return _basic->countDocument(context.userId, type);
}

QCoro::Task<std::int64_t> DocumentRepositoryHolder::getSequence(OperateContext context)
{
    return _basic->getSequence(context.userId);
}

// CheckoutStep::download stores 0 here when a first download could not be applied, so that the
// next checkout begins again from the start.
QCoro::Task<> DocumentRepositoryHolder::setSequence(OperateContext context, std::int64_t sequence)
{
    return _basic->setSequence(context.userId, sequence);
}

QCoro::Task<std::int64_t> DocumentRepositoryHolder::getCloudSize(OperateContext context)
{
    return _basic->getCloudSize(context.userId);
}

QCoro::Task<> DocumentRepositoryHolder::setCloudSize(OperateContext context, std::int64_t size)
{
    return _basic->setCloudSize(context.userId, size);
}

QCoro::Task<> DocumentRepositoryHolder::setSequenceAndCloudSize(
    OperateContext context, std::int64_t sequence, std::int64_t size)
{
    return _basic->setSequenceAndCloudSize(context.userId, sequence, size);
}

// Sequence, cloud size and the pending flag travel in one call, so a caller needs no separate
// awaits between which only some of them would be stored.
QCoro::Task<> DocumentRepositoryHolder::settleCommit(
    OperateContext context, std::int64_t sequence, std::int64_t cloudSize, bool clearPending)
{
    return _basic->settleCommit(context.userId, sequence, cloudSize, clearPending);
}

QCoro::Task<> DocumentRepositoryHolder::setDeletedSize(OperateContext context, std::int64_t size)
{
    return _basic->setDeletedSize(context.userId, size);
}

QCoro::Task<bool> DocumentRepositoryHolder::getCompress(OperateContext context)
{
    return _basic->getCompress(context.userId);
}

QCoro::Task<> DocumentRepositoryHolder::setCompress(OperateContext context, bool compress)
{
    return _basic->setCompress(context.userId, compress);
}

QCoro::Task<bool> DocumentRepositoryHolder::getManualSync(OperateContext context)
{
    return _basic->getManualSync(context.userId);
}

QCoro::Task<> DocumentRepositoryHolder::setManualSync(OperateContext context, bool manual)
{
    return _basic->setManualSync(context.userId, manual);
}

QCoro::Task<std::int64_t> DocumentRepositoryHolder::getPendingCommit(OperateContext context)
{
    return _basic->getPendingCommit(context.userId);
}

QCoro::Task<> DocumentRepositoryHolder::setPendingCommit(OperateContext context, std::int64_t sequence)
{
    return _basic->setPendingCommit(context.userId, sequence);
}

// _entity writes one document type after the other, so when a later type has no handler or fails,
// the rows of the earlier types stay written.
QCoro::Task<> DocumentRepositoryHolder::createDocumentEntity(
    OperateContext context, QList<DocumentSpecialClient> records, bool firstDownload)
{
    return _entity->createDocumentEntity(context.userId, std::move(records), firstDownload);
}

QCoro::Task<> DocumentRepositoryHolder::modifyDocumentEntity(
    OperateContext context, QList<DocumentSpecialClient> records, bool firstDownload)
{
    return _entity->modifyDocumentEntity(context.userId, std::move(records), firstDownload);
}

// Requests with an empty attrs list are dropped by _entity before it looks up a handler, so they
// cannot fail for a missing one.
QCoro::Task<> DocumentRepositoryHolder::fillDocumentEntity(
    OperateContext context, QList<FillDocumentAttr> requests)
{
    return _entity->fillDocumentEntity(context.userId, std::move(requests));
}

// The ids returned are merged over all types without repeats. _entity reports them and does not go
// on to delete them itself, so acting on them is up to the caller.
QCoro::Task<QList<std::int64_t>> DocumentRepositoryHolder::deleteDocumentEntity(
    OperateContext context, QList<DocumentClient> records)
{
    return _entity->deleteDocumentEntity(context.userId, std::move(records));
}
