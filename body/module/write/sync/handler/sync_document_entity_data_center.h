#pragma once

#include "module/sync/repository/typing_document_entity_data_center.h"

// The engine's entity rows of the seven writer document types, each through its type handler.
class SyncDocumentEntityDataCenter : public TypingDocumentEntityDataCenter
{
public:
    // Registers the handlers of book, book group, volume, chapter, outline, element and write record.
    SyncDocumentEntityDataCenter();
};
