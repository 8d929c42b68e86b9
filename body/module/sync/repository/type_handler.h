#pragma once

#include "entity/sync/document/document_special_client.h"
#include "entity/sync/document/fill_document_attr.h"

#include <QCoroTask>
#include <QList>

#include <cstdint>

// The engine's store of one document type's entity rows.
class TypeHandler
{
public:
    virtual ~TypeHandler() = default;

    virtual int type() const = 0;
    // Inserts one row per document, made from its column map. firstDownload is true only while the
    // engine applies an account's first download.
    virtual QCoro::Task<> createDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
        = 0;
    // Updates the rows by id with the columns of the values each document carries.
    virtual QCoro::Task<> modifyDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
        = 0;
    // Sets every requested value from the row's column named by its mark's key; fails with 3101 when
    // a row is missing, before any value is set.
    virtual QCoro::Task<> fillDocumentEntity(std::int64_t uid, QList<FillDocumentAttr> requests) = 0;
    virtual QCoro::Task<> deleteDocumentEntity(std::int64_t uid, QList<std::int64_t> ids) = 0;
    // The ids of the entities that depend on the deleted ones and go as documents too.
    virtual QCoro::Task<QList<std::int64_t>> onDeleteDocumentEntity(std::int64_t uid, QList<std::int64_t> ids)
        = 0;
};
