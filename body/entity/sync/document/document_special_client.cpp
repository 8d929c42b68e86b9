/*
 * Builds document records that carry attribute values and turns them into plain records or a
 * column map. The two factories fill only the fields they are given and leave the others at their
 * defaults. Saving runs in two passes over the values, because some of them can finish only once
 * the others have written their columns.
 */
#include "entity/sync/document/document_special_client.h"

#include "entity/sync/document/cloud_id.h"

#include <QStringList>

DocumentSpecialClient DocumentSpecialClient::create(int type, int level, QList<DocumentAttrPtr> attrs)
{
    DocumentSpecialClient record;
    record.cid = CloudId::generate();
    record.type = type;
    record.level = level;
    // A change of -1 marks the whole document as new, not a set of changed attribute bits.
    record.change = -1;
    record.attrs = std::move(attrs);
    return record;
}

DocumentSpecialClient DocumentSpecialClient::fromFile(const QString &cid, int type, std::int64_t change,
    const QString &chain, std::int64_t size, int level, std::int64_t status, QList<DocumentAttrPtr> attrs)
{
    DocumentSpecialClient record;
    record.cid = cid;
    record.type = type;
    record.change = change;
    record.chain = chain;
    record.size = size;
    record.level = level;
    record.status = status;
    record.attrs = std::move(attrs);
    return record;
}

QList<DocumentClient> DocumentSpecialClient::plainList(const QList<DocumentSpecialClient> &records)
{
    QList<DocumentClient> list;
    list.reserve(records.size());
    // Appending to a list of the base type copies only the DocumentClient part, so attrs is
    // dropped.
    for (const DocumentSpecialClient &record : records)
        list.append(record);
    return list;
}

ColumnMap DocumentSpecialClient::save() const
{
    ColumnMap map;
    map.insert(QStringLiteral("id"), QVariant::fromValue<qint64>(id));
    QList<DocumentAttrPtr> after;
    for (const auto &attr : attrs) {
        // A true result means the value wants a second step; the order of attrs is kept for it.
        if (attr->intoMap(map))
            after.append(attr);
    }
    // This must follow the whole first pass: each after-step gets the record and a map that
    // already holds what every value wrote.
    for (const auto &attr : after)
        attr->afterIntoMap(*this, map);
    return map;
}

QString DocumentSpecialClient::toString() const
{
    QStringList values;
    for (const auto &attr : attrs)
        values << attr->toString();
    return DocumentClient::toString() + QStringLiteral("\nDocumentSpecialClient{attrs: [")
        + values.join(QStringLiteral(", ")) + QStringLiteral("]}");
}
