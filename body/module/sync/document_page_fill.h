#pragma once

#include "entity/sync/document/document_attr.h"
#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_id.h"

#include <QCoroTask>
#include <QList>

class DocSyncClient;

// One page of documents read whole, as a whole package or a snapshot carries them: every attribute
// of each document's type from its entity row, checked by its mark, and references to other documents
// given as their cids (the empty text for 0 or for an id that names no document, with the warning
// "文档ID映射CID失败，id=<id>" once per id). A live document without entity row fails the page with
// the sync error 3101; a value that does not pass its mark fails it with the mark's refusal.
class DocumentPageFill
{
public:
    // One value list per document, in the page's order, each in its type's mark order.
    static QCoro::Task<QList<QList<DocumentAttrPtr>>> fill(
        DocSyncClient &client, OperateContext context, QList<DocumentClient> page);
};
