#pragma once

#include "entity/sync/document/attr_mark.h"

#include <QList>

class DocSync;

// The writer's seven document types.
class WriterDocumentTypes
{
public:
    // Builds this thread's marks of the seven types, in the order group, book, volume, chapter,
    // outline, element, write record (the UI side, which makes values without an engine).
    static void init();
    // Builds this thread's marks of the types that have none yet.
    static void ensureInit();
    // Builds the marks this thread lacks, then registers each type with the engine (the worker side).
    static void registerWith(DocSync &sync);

    // This thread's marks of a type (init must have run); DocSyncException 1102 for another type.
    static const QList<AttrMarkPtr> &marksOf(int type);
    // This thread's mark of a type and bit, for values that cross between the threads; fails with
    // "不存在的文档属性 type:<type> mask:<mask>" for a bit the type does not have.
    static AttrMarkPtr markOf(int type, qint64 mask);
};
