/*
 * Turns changes to book groups into document changes handed to the sync manager, and reads groups
 * straight from the group table. Renaming and sorting first fetch the documents and then modify
 * them. Dissolving works in two parts: dissolve deletes the group's document, and onDissolve, run
 * for the reported deletion, has the book manager move the books.
 */
#include "module/book/book_group_manager.h"

#include "module/book/attr_values.h"
#include "module/book/book_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_group.h"
#include "util/global_slate.h"

QCoro::Task<DocumentSpecialClient> BookGroupManager::create(QString name)
{
    // New items go 100 past the largest sort: 300 gives 400, and a shelf without a largest sort
    // gives 100.
    const std::int64_t largest = groupDao().queryMaxSortByBookshelf().value_or(0);
    QList<DocumentAttrPtr> attrs {
        attr_values::of(DocBookGroup::markName(), name),
        attr_values::of(DocBookGroup::markSort(), largest + 100),
    };
    auto creating = syncManager().createDocument(std::move(attrs), EmergencyLevel::important);
    DocumentSpecialClient record = co_await std::move(creating);
    co_return record;
}

QCoro::Task<> BookGroupManager::modifyInfo(std::int64_t groupId, QString name)
{
    auto asking = syncManager().getDocumentClient(groupId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return;
    auto modifying = syncManager().modifyDocument(*record, {attr_values::of(DocBookGroup::markName(), name)});
    co_await std::move(modifying);
}

QCoro::Task<> BookGroupManager::modifySort(QList<std::int64_t> groupIds, QList<std::int64_t> sorts)
{
    auto asking = syncManager().getDocumentClients(groupIds);
    QList<DocumentClient> records = co_await std::move(asking);
    QList<QList<DocumentAttrPtr>> lists;
    // Lists are matched to documents by position, so sorts[i] must belong to groupIds[i].
    for (const std::int64_t sort : std::as_const(sorts))
        lists.append({attr_values::of(DocBookGroup::markSort(), sort)});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

QCoro::Task<> BookGroupManager::dissolve(std::int64_t groupId)
{
    // No book is moved here; that waits for onDissolve, so a deletion made on another device takes
    // the same path.
    auto deleting = syncManager().deleteDocument(groupId);
    co_await std::move(deleting);
}

QCoro::Task<> BookGroupManager::onDissolve(std::int64_t groupId)
{
    auto moving = bookManager().onGroupDissolve(groupId);
    co_await std::move(moving);
}

std::optional<GroupVo> BookGroupManager::getGroupVo(std::int64_t groupId) const
{
    return groupDao().getGroupVo(groupId);
}

QList<GroupVo> BookGroupManager::getAllGroup() const
{
    return groupDao().listGroupVo();
}

BookGroupManager &bookGroupManager()
{
    static GlobalSlate::Lazy<BookGroupManager> manager("bookGroupManager()");
    return manager.get();
}
