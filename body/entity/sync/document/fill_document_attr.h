#pragma once

#include "entity/sync/document/document_attr.h"

#include <QList>

#include <cstdint>

// A request to read attribute values from entity rows; no attrs = a deletion that needs none.
struct FillDocumentAttr
{
    std::int64_t id = 0;
    int type = 0;
    QList<DocumentAttrPtr> attrs;
};
