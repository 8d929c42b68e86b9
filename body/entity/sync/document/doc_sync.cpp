/*
 * Keeps the table of document types and answers questions about one type by passing them to its
 * registered object. Registration runs its checks before it inserts, so a refused type leaves the
 * table as it was. The level and mark lookups go through getRegister, which throws for an unknown
 * type, so they dereference its result directly.
 */
#include "entity/sync/document/doc_sync.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"

void DocSync::registerType(const DocumentRegisterPtr &documentRegister)
{
    if (documentRegister->type() < 1)
        throw AppException(QStringLiteral("documentType必须大于0"));
    if (documentRegister->marks().isEmpty())
        throw AppException(QStringLiteral("attrMarks不能为空"));
    if (_registry.contains(documentRegister->type()))
        throw AppException(QStringLiteral("type已经存在"));
    _registry.insert(documentRegister->type(), documentRegister);
}

void DocSync::throwUnregistered(int type)
{
    throw DocSyncException(
        SyncErrorCode::documentNotRegister, QStringLiteral("不存在的文档类型 type:%1").arg(type));
}

// The reference points into the hash and holds until the next registerType, which may move the
// entries; copy the pointer to keep it longer.
const DocumentRegisterPtr &DocSync::getRegister(int type) const
{
    const auto it = _registry.constFind(type);
    if (it == _registry.constEnd())
        throwUnregistered(type);
    return *it;
}

int DocSync::getDocumentLevel(int type) const
{
    return getRegister(type)->level();
}

const QList<AttrMarkPtr> &DocSync::getAllDocumentAttrMarks(int type) const
{
    return getRegister(type)->marks();
}

QMap<qint64, AttrMarkPtr> DocSync::getDocumentAttrMarkMap(int type) const
{
    return getRegister(type)->attrMarkMap();
}

AttrMarkPtr DocSync::getDocumentAttrMark(int type, qint64 mask) const
{
    return getRegister(type)->markForMask(mask);
}
