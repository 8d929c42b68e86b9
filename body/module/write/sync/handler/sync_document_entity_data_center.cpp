/*
 * Fills the lookup from document type to handler once, at construction.
 * SyncDocumentWriteDataCenter throws for a type that finds no SyncTypeHandler in it, so a new type
 * needs its handler registered here.
 */
#include "module/write/sync/handler/sync_document_entity_data_center.h"

#include "module/write/sync/handler/sync_type_handlers.h"

SyncDocumentEntityDataCenter::SyncDocumentEntityDataCenter()
{
    registerHandler(std::make_shared<SyncBookHandler>());
    registerHandler(std::make_shared<SyncBookGroupHandler>());
    registerHandler(std::make_shared<SyncBookVolumeHandler>());
    registerHandler(std::make_shared<SyncBookChapterHandler>());
    registerHandler(std::make_shared<SyncBookOutlineHandler>());
    registerHandler(std::make_shared<SyncBookElementHandler>());
    registerHandler(std::make_shared<SyncWriteRecordHandler>());
}
