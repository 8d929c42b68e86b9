#pragma once

class DocSync;

// The writer's seven document types.
class WriterDocumentTypes
{
public:
    // Builds this thread's marks of the seven types, in the order group, book, volume, chapter,
    // outline, element, write record (the UI side, which makes values without an engine).
    static void init();
    // init(), then registers each type with the engine (the worker side).
    static void registerWith(DocSync &sync);
};
