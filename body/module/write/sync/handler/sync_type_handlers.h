/*
 * Gives each type its own default-constructible class, so that SyncDocumentEntityDataCenter can
 * create and register them without arguments. They add nothing beyond the constructor; what sets
 * them apart is the Kind each one hands to SyncTypeHandler.
 */
#pragma once

#include "module/write/sync/handler/sync_type_handler.h"

// The seven writer document types' entity handlers.
class SyncBookGroupHandler : public SyncTypeHandler
{
public:
    SyncBookGroupHandler();
};

class SyncBookHandler : public SyncTypeHandler
{
public:
    SyncBookHandler();
};

class SyncBookVolumeHandler : public SyncTypeHandler
{
public:
    SyncBookVolumeHandler();
};

class SyncBookChapterHandler : public SyncTypeHandler
{
public:
    SyncBookChapterHandler();
};

class SyncBookOutlineHandler : public SyncTypeHandler
{
public:
    SyncBookOutlineHandler();
};

class SyncBookElementHandler : public SyncTypeHandler
{
public:
    SyncBookElementHandler();
};

class SyncWriteRecordHandler : public SyncTypeHandler
{
public:
    SyncWriteRecordHandler();
};
