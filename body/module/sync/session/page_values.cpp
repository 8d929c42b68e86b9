/*
 * Prepares and fills attribute values of documents: request builds empty attributes from the
 * type's marks, and fill reads their values, validates them and swaps local ids for cids. Results
 * reach the caller through the shared attribute pointers, since fill takes its list by value and
 * returns nothing.
 */
#include "module/sync/session/page_values.h"

#include "module/sync/doc_sync_client.h"

#include <QHash>

FillDocumentAttr PageValues::request(
    const DocSyncClient &client, std::int64_t id, int type, std::int64_t mask)
{
    FillDocumentAttr fill;
    fill.id = id;
    fill.type = type;
    for (const AttrMarkPtr &mark : client.getAllDocumentAttrMarks(type)) {
        if (mask == -1 || mark->has(mask))
            fill.attrs.append(mark->documentAttr(QVariant()));
    }
    return fill;
}

QCoro::Task<> PageValues::fill(DocSyncClient &client, QList<FillDocumentAttr> requests)
{
    const OperateContext context = client.context();
    auto filling = client.repository().fillDocumentEntity(context, requests);
    co_await std::move(filling);
    QHash<std::int64_t, QList<DocumentAttrPtr>> references;
    for (const FillDocumentAttr &request : std::as_const(requests)) {
        for (const DocumentAttrPtr &attr : request.attrs) {
            const AttrMark &mark = *attr->mark();
            // Validation comes before the mapping, so the mark sees the stored id and not a cid.
            mark.validate(attr->value());
            if (!mark.mappingCid())
                continue;
            // Text that is no number converts to 0 and so counts as no reference.
            const std::int64_t id = attr->value().toLongLong();
            if (id > 0)
                references[id].append(attr);
            attr->setValue(QString());
        }
    }
    if (references.isEmpty())
        co_return;
    auto reading = client.repository().queryIdById(context, references.keys());
    const QList<DocumentId> found = co_await std::move(reading);
    for (const DocumentId &document : found) {
        // Several attributes may share one id; take hands them over together and leaves in the map
        // just the ids that no row answered.
        for (const DocumentAttrPtr &attr : references.take(document.id))
            attr->setValue(document.cid);
    }
    for (auto it = references.cbegin(); it != references.cend(); ++it)
        client.logger().warn(QStringLiteral("文档ID映射CID失败，id=%1").arg(it.key()));
}
