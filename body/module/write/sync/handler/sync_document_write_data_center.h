#pragma once

#include "module/sync/repository/document_write.h"

#include <memory>

class SyncDocumentEntityDataCenter;

// Document rows and entity rows of one engine operation in one task "WriterDocumentTypeDao" /
// "writeDocuments", applied by the UI thread in one transaction; the entity steps are made by the
// type handlers of the entity data centre. New ids come from "WriterDocumentBasicDao" /
// "nextDocumentId", dependants from "WriterDocumentTypeDao" / "dependentIdList". Element names reach
// the element-name index only after the UI thread committed the write.
class SyncDocumentWriteDataCenter : public DocumentWriteDataCenter
{
public:
    explicit SyncDocumentWriteDataCenter(std::shared_ptr<SyncDocumentEntityDataCenter> entity);

    QCoro::Task<std::int64_t> nextDocumentId(std::int64_t uid) override;
    QCoro::Task<QList<std::int64_t>> dependents(std::int64_t uid, QList<DocumentClient> documents) override;
    QCoro::Task<> write(std::int64_t uid, DocumentWrite write) override;
    // The task "WriterDocumentTypeDao" / "addDocumentsWithEntities": each document's values are let
    // go as soon as its row is in the message, and the UI thread makes the rows one at a time.
    QCoro::Task<> create(std::int64_t uid, QList<DocumentSpecialClient> documents) override;

private:
    std::shared_ptr<SyncDocumentEntityDataCenter> _entity;
};
