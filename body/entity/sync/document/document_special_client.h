#pragma once

#include "entity/sync/document/column_map.h"
#include "entity/sync/document/document_attr.h"
#include "entity/sync/document/document_client.h"

#include <QList>

// A document record together with the attribute values an operation writes or reads.
class DocumentSpecialClient : public DocumentClient
{
public:
    QList<DocumentAttrPtr> attrs;

    // A new document not yet stored: a fresh cid, change -1, every counter 0.
    static DocumentSpecialClient create(int type, int level, QList<DocumentAttrPtr> attrs);
    // A record rebuilt from a snapshot record: id, conflict and changed 0.
    static DocumentSpecialClient fromFile(const QString &cid, int type, std::int64_t change,
        const QString &chain, std::int64_t size, int level, std::int64_t status,
        QList<DocumentAttrPtr> attrs);

    // The records without their values.
    static QList<DocumentClient> plainList(const QList<DocumentSpecialClient> &records);

    // The column map of the entity row: "id" first, then every value in attrs order, then the
    // after-steps of the values that asked for one.
    ColumnMap save() const;

    QString toString() const override;
};
