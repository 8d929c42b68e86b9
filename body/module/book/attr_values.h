#pragma once

#include "entity/po/file_value.h"
#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/document_attr.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Attribute values of the writer documents as the managers hand them to the sync manager.
namespace attr_values {

inline DocumentAttrPtr of(const AttrMarkPtr &mark, std::int64_t number)
{
    return mark->documentAttr(QVariant(qint64(number)));
}

inline DocumentAttrPtr of(const AttrMarkPtr &mark, const QString &text)
{
    return mark->documentAttr(QVariant(text));
}

inline DocumentAttrPtr of(const AttrMarkPtr &mark, const FileValue &file)
{
    return mark->documentAttr(QVariant::fromValue(file));
}

} // namespace attr_values
