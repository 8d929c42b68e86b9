/*
 * Holds one document type's settings and answers lookups on its marks by mask or key. The
 * constructor settles the modification-time mark once, so a register that asks for it either has
 * exactly one or fails to construct. The lookups scan the list in order and return null when
 * nothing matches.
 */
#include "entity/sync/document/document_register.h"

#include "util/app_exception.h"

DocumentRegister::DocumentRegister(int type, int level, QList<AttrMarkPtr> marks, bool conflictKeepLatest)
    : _type(type)
    , _level(level)
    , _marks(std::move(marks))
{
    if (!conflictKeepLatest)
        return;
    for (const auto &mark : _marks) {
        if (mark->key() != QStringLiteral("updatedAt"))
            continue;
        // The loop runs on after the first hit so that a second "updatedAt" mark is noticed here.
        if (_keepLatest)
            throw AppException(QStringLiteral("修改时间类型属性只能存在一个"));
        _keepLatest = mark;
    }
    if (!_keepLatest)
        throw AppException(QStringLiteral("conflictKeepLatest需要添加修改时间类型属性"));
}

AttrMarkPtr DocumentRegister::markForMask(qint64 mask) const
{
    for (const auto &mark : _marks) {
        if (mark->mask() == mask)
            return mark;
    }
    return nullptr;
}

AttrMarkPtr DocumentRegister::markForKey(const QString &key) const
{
    for (const auto &mark : _marks) {
        if (mark->key() == key)
            return mark;
    }
    return nullptr;
}

QMap<qint64, AttrMarkPtr> DocumentRegister::attrMarkMap() const
{
    QMap<qint64, AttrMarkPtr> map;
    // Inserting a repeated mask replaces the earlier mark, whereas markForMask returns the first.
    for (const auto &mark : _marks)
        map.insert(mark->mask(), mark);
    return map;
}
