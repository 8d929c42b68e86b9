/*
 * Delegates to the chapter module's preview and completes without awaiting anything.
 */
#include "write_open_chapter_preview.h"

#include "module/write/engine/module_chapter.h"

QCoro::Task<void> WriteOpenChapterPreview::run()
{
    ModuleChapter::previewChapter();
    co_return;
}
