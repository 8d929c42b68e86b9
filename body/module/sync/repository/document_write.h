#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_special_client.h"

#include <QCoroTask>
#include <QList>

#include <cstdint>

// Document rows and entity rows that one document operation writes together: sent to the UI thread
// as one task and applied there in one transaction, so a failure leaves neither. New documents come
// with the ids reserved for them (DocumentWriteDataCenter::nextDocumentId); the entity rows of the
// deleted ones are removed.
struct DocumentWrite
{
    QList<DocumentClient> createDocuments;
    QList<DocumentClient> modifyDocuments;
    QList<std::int64_t> deleteDocuments;
    QList<DocumentSpecialClient> createEntities;
    QList<DocumentSpecialClient> modifyEntities;
    QList<DocumentClient> deleteEntities;
    bool firstDownload = false;
    // The modified rows were read by their cid under the engine lock and carry it: their update
    // leaves the cid as stored (setting it, even to its own value, rewrites the row's entry in the
    // unique cid index). Rows written by id may carry another cid and set it.
    bool modifiedByCid = false;

    bool isEmpty() const
    {
        return createDocuments.isEmpty() && modifyDocuments.isEmpty() && deleteDocuments.isEmpty()
            && createEntities.isEmpty() && modifyEntities.isEmpty() && deleteEntities.isEmpty();
    }
};

// Where the engine sends such writes.
class DocumentWriteDataCenter
{
public:
    virtual ~DocumentWriteDataCenter() = default;

    // The id the next new document row gets (read only; the engine lock keeps it free until used).
    virtual QCoro::Task<std::int64_t> nextDocumentId(std::int64_t uid) = 0;
    // The ids of the entities that go with the given ones when they are deleted (a book's volumes,
    // chapters, outlines and elements; a volume's chapters), without repeats; reads only.
    virtual QCoro::Task<QList<std::int64_t>> dependents(std::int64_t uid, QList<DocumentClient> documents)
        = 0;
    // Applies the write in one transaction.
    virtual QCoro::Task<> write(std::int64_t uid, DocumentWrite write) = 0;
    // New documents (with their reserved ids) and their entity rows in one transaction: a write of
    // createDocuments and createEntities alone. The documents are taken whole so that a data centre
    // may let each one's values go once they are on their way: the texts of a large batch are then
    // held about once, not once per step.
    virtual QCoro::Task<> create(std::int64_t uid, QList<DocumentSpecialClient> documents) = 0;
};
