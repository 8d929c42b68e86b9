#pragma once

#include "entity/sync/document/attr_mark.h"
#include "util/app_exception.h"

#include <QList>

#include <memory>

// This thread's marks of one writer document type: built once by the type's init(), then read
// through its handles.
template<typename Type> class TypeMarks
{
public:
    static const QList<AttrMarkPtr> &install(QList<AttrMarkPtr> marks)
    {
        if (slot())
            throw AppException(QStringLiteral("文档类型%1已初始化").arg(Type::documentType));
        slot() = std::make_unique<QList<AttrMarkPtr>>(std::move(marks));
        return *slot();
    }

    static bool isInstalled() { return slot() != nullptr; }

    static const QList<AttrMarkPtr> &marks()
    {
        if (!slot())
            throw AppException(QStringLiteral("文档类型%1尚未初始化").arg(Type::documentType));
        return *slot();
    }

private:
    static std::unique_ptr<QList<AttrMarkPtr>> &slot()
    {
        thread_local std::unique_ptr<QList<AttrMarkPtr>> installed;
        return installed;
    }
};
