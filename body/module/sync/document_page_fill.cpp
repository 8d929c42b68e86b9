/*
 * Gives each document a list of empty attribute values, has the repository fill them from the
 * entity rows, then swaps the ids of referenced documents for cids. The request and the returned
 * list hold pointers to the same attribute objects, so what the repository fills in is what the
 * caller gets. Ids are collected over the whole page first, so a single query resolves them.
 */
#include "module/sync/document_page_fill.h"

#include "entity/po/file_value.h"
#include "module/sync/doc_sync_client.h"

#include <QHash>
#include <QSet>

QCoro::Task<QList<QList<DocumentAttrPtr>>> DocumentPageFill::fill(
    DocSyncClient &client, OperateContext context, QList<DocumentClient> page)
{
    QList<FillDocumentAttr> requests;
    QList<QList<DocumentAttrPtr>> values;
    requests.reserve(page.size());
    values.reserve(page.size());
    for (const DocumentClient &document : std::as_const(page)) {
        QList<DocumentAttrPtr> attrs;
        for (const AttrMarkPtr &mark : client.getAllDocumentAttrMarks(document.type)) {
            // File values are made only of files, an empty one included.
            const bool file = mark->kind() == AttrMark::Kind::File;
            attrs.append(mark->documentAttr(file ? QVariant::fromValue(FileValue {}) : QVariant()));
        }
        requests.append(FillDocumentAttr {document.id, document.type, attrs});
        values.append(attrs);
    }
    if (requests.isEmpty())
        co_return values;
    auto filling = client.repository().fillDocumentEntity(context, requests);
    co_await std::move(filling);
    QList<std::int64_t> ids;
    QSet<std::int64_t> seen;
    for (const QList<DocumentAttrPtr> &attrs : std::as_const(values)) {
        for (const DocumentAttrPtr &attr : attrs) {
            // Marks check the value as read, while a reference is still a numeric id; the cid
            // replaces it only in the last loop.
            attr->mark()->validate(attr->value());
            if (!attr->mark()->mappingCid())
                continue;
            const std::int64_t id = attr->value().toLongLong();
            // An id of 0 or below counts as no reference. A target shared by several documents is
            // queried, and warned about, once.
            if (id > 0 && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    QHash<std::int64_t, QString> cids;
    if (!ids.isEmpty()) {
        auto reading = client.repository().queryIdById(context, ids);
        const QList<DocumentId> found = co_await std::move(reading);
        for (const DocumentId &id : found)
            cids.insert(id.id, id.cid);
        for (std::int64_t id : std::as_const(ids)) {
            if (!cids.contains(id))
                client.logger().warn(QStringLiteral("文档ID映射CID失败，id=%1").arg(id));
        }
    }
    for (QList<DocumentAttrPtr> &attrs : values) {
        for (DocumentAttrPtr &attr : attrs) {
            if (!attr->mark()->mappingCid())
                continue;
            const std::int64_t id = attr->value().toLongLong();
            // value() gives an empty text for an id the query did not find, so a dangling
            // reference does not fail the page.
            attr->setValue(id > 0 ? cids.value(id) : QString());
        }
    }
    co_return values;
}
