#pragma once

#include "module/sync/repository/type_handler.h"

#include <QHash>

#include <memory>

// The engine's store of entity rows, split by document type: each type's share goes to that type's
// handler, one type after the other (a type's records keep their order). A type without handler
// fails with "缺少文档处理器 type:<type>"; the types handled before it stay written.
class TypingDocumentEntityDataCenter
{
public:
    virtual ~TypingDocumentEntityDataCenter() = default;

    // Stores the handler under its type; a later one for the same type replaces it.
    void registerHandler(std::shared_ptr<TypeHandler> handler);
    TypeHandler *handler(int type) const;

    QCoro::Task<> createDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload);
    QCoro::Task<> modifyDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload);
    // Requests without values are left out.
    QCoro::Task<> fillDocumentEntity(std::int64_t uid, QList<FillDocumentAttr> requests);
    // Deletes the rows of every type first, then asks each type for the dependents of its deleted
    // ids; answers them merged without repeats (first appearance kept).
    QCoro::Task<QList<std::int64_t>> deleteDocumentEntity(std::int64_t uid, QList<DocumentClient> documents);

private:
    TypeHandler &requireHandler(int type) const;

    QHash<int, std::shared_ptr<TypeHandler>> _handlers;
};
