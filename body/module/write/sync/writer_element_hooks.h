#pragma once

#include "module/sync/document/column_map.h"

#include <QString>

#include <functional>

class DocumentClient;

// Where element documents tell the element-name index about names and deletions. The index owner
// installs the callbacks on its thread; without them the notices are dropped. A failing callback
// never fails the document write.
class WriterElementHooks
{
public:
    using NameChanged
        = std::function<void(const DocumentClient &record, const QString &name, const ColumnMap &map)>;
    using Deleted = std::function<void(const DocumentClient &record)>;

    static void install(NameChanged onElementName, Deleted onElementDelete);
    static void clear();

    static void elementNameChanged(const DocumentClient &record, const QString &name, const ColumnMap &map);
    static void elementDeleted(const DocumentClient &record);
};
