/*
 * Splits each list of documents or requests by type and passes every group to the handler
 * registered for that type. The groups run strictly one after the other, each awaited before the
 * next starts, and a handler is looked up only when its group's turn comes. There is no rollback
 * across types, so an exception ends the run with the earlier groups done. Deletion makes two
 * passes over the same groups, first removing rows and then collecting dependents.
 */
#include "module/sync/repository/typing_document_entity_data_center.h"

#include "util/app_exception.h"

#include <QSet>

namespace {

// Items grouped by a key, groups in the order their key first appears, items in input order.
template<typename T, typename Key> QList<std::pair<int, QList<T>>> groupByType(const QList<T> &items, Key key)
{
    // A list and not a hash, because the order of the groups is the order of the writes. Items of
    // types 2, 1, 2 give the group 2 with the first and third item, then the group 1 with the
    // second. The linear search runs over the distinct types, not over the items.
    QList<std::pair<int, QList<T>>> groups;
    for (const T &item : items) {
        const int type = key(item);
        auto found = std::find_if(
            groups.begin(), groups.end(), [type](const auto &group) { return group.first == type; });
        if (found == groups.end())
            groups.append({type, QList<T> {item}});
        else
            found->second.append(item);
    }
    return groups;
}

} // namespace

void TypingDocumentEntityDataCenter::registerHandler(std::shared_ptr<TypeHandler> handler)
{
    // The type is read before the pointer is moved: within one call expression the order of
    // argument evaluation is not fixed, and handler could already be empty. The handler must not
    // be null.
    const int type = handler->type();
    _handlers.insert(type, std::move(handler));
}

// Returns null for an unknown type; the pointer is borrowed and stays good only while the handler
// is registered or owned elsewhere.
TypeHandler *TypingDocumentEntityDataCenter::handler(int type) const
{
    const auto found = _handlers.constFind(type);
    return found == _handlers.constEnd() ? nullptr : found->get();
}

TypeHandler &TypingDocumentEntityDataCenter::requireHandler(int type) const
{
    TypeHandler *found = handler(type);
    if (!found)
        throw AppException(QStringLiteral("缺少文档处理器 type:") + QString::number(type));
    return *found;
}

QCoro::Task<> TypingDocumentEntityDataCenter::createDocumentEntity(
    std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
{
    // The groups live in the coroutine's frame, so the references taken in the loop stay valid
    // across each co_await.
    const auto groups = groupByType(documents, [](const DocumentSpecialClient &d) { return d.type; });
    for (const auto &[type, group] : groups) {
        TypeHandler &target = requireHandler(type);
        auto writing = target.createDocumentEntity(uid, group, firstDownload);
        co_await std::move(writing);
    }
}

QCoro::Task<> TypingDocumentEntityDataCenter::modifyDocumentEntity(
    std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
{
    const auto groups = groupByType(documents, [](const DocumentSpecialClient &d) { return d.type; });
    for (const auto &[type, group] : groups) {
        TypeHandler &target = requireHandler(type);
        auto writing = target.modifyDocumentEntity(uid, group, firstDownload);
        co_await std::move(writing);
    }
}

QCoro::Task<> TypingDocumentEntityDataCenter::fillDocumentEntity(
    std::int64_t uid, QList<FillDocumentAttr> requests)
{
    // Filtering comes before grouping, so a type whose requests are all empty gets no group and
    // needs no handler.
    QList<FillDocumentAttr> wanted;
    for (const FillDocumentAttr &request : requests) {
        if (!request.attrs.isEmpty())
            wanted.append(request);
    }
    const auto groups = groupByType(wanted, [](const FillDocumentAttr &r) { return r.type; });
    for (const auto &[type, group] : groups) {
        TypeHandler &target = requireHandler(type);
        auto filling = target.fillDocumentEntity(uid, group);
        co_await std::move(filling);
    }
}

QCoro::Task<QList<std::int64_t>> TypingDocumentEntityDataCenter::deleteDocumentEntity(
    std::int64_t uid, QList<DocumentClient> documents)
{
    QList<std::int64_t> dependents;
    if (documents.isEmpty())
        co_return dependents;
    // The ids are kept per type because both passes below need them.
    QList<std::pair<int, QList<std::int64_t>>> groups;
    for (const auto &[type, group] : groupByType(documents, [](const DocumentClient &d) { return d.type; })) {
        QList<std::int64_t> ids;
        for (const DocumentClient &document : group)
            ids.append(document.id);
        groups.append({type, ids});
    }
    // All types are deleted before any is asked for dependents, so a missing handler fails in this
    // pass and no dependents are returned.
    for (const auto &[type, ids] : groups) {
        TypeHandler &target = requireHandler(type);
        auto deleting = target.deleteDocumentEntity(uid, ids);
        co_await std::move(deleting);
    }
    // Merges the answers in the order of the groups: 5, 7 from one type and 7, 9 from the next
    // give 5, 7, 9. An id that was itself among the deleted documents is not filtered out.
    QSet<std::int64_t> seen;
    for (const auto &[type, ids] : groups) {
        TypeHandler &target = requireHandler(type);
        auto asking = target.onDeleteDocumentEntity(uid, ids);
        const QList<std::int64_t> found = co_await std::move(asking);
        for (std::int64_t id : found) {
            if (!seen.contains(id)) {
                seen.insert(id);
                dependents.append(id);
            }
        }
    }
    co_return dependents;
}
