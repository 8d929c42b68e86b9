#pragma once

#include "module/book/base_manager.h"

#include <QList>
#include <QVariantMap>

// The element listing the worker asks for. Elements are written only by the sync engine.
class ElementManager : public BaseManager
{
public:
    // Every element of every book: id, bookId, type and name.
    QList<QVariantMap> listElement() const { return elementDao().listElement(); }
};

// The process-wide element manager.
ElementManager &elementManager();
