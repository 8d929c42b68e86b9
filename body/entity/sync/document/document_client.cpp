/*
 * Builds the log texts of a document record and tracks changes of its size; setDocumentSize is the
 * one method here that modifies the record.
 */
#include "entity/sync/document/document_client.h"

namespace {

QString optionalText(const std::optional<std::int64_t> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

QString Document::toString() const
{
    return QStringLiteral("Document{cid: %1, type: %2, change: %3}").arg(cid).arg(type).arg(change);
}

void DocumentClient::setDocumentSize(std::int64_t newSize)
{
    if (newSize == size)
        return;
    // The flag is only raised here: going from 10 to 20 and back to 10 leaves it set.
    size = newSize;
    sizeChanged = true;
}

QString DocumentClient::toString() const
{
    // The arg calls bind to the second text alone, so its %1 starts anew and the finished base
    // text isn't searched for placeholders.
    return Document::toString()
        + QStringLiteral(
            "\nDocumentClient{id: %1, chain: %2, size: %3, conflict: %4, level: %5, changed: %6, "
            "status: %7, modifyChange: %8}")
              .arg(id)
              .arg(chain)
              .arg(size)
              .arg(conflict)
              .arg(level)
              .arg(changed)
              .arg(status)
              .arg(optionalText(modifyChange));
}
