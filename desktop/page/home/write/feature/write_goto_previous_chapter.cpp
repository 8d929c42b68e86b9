/*
 * Asks the chapter module for previousId and completes when the switch has finished.
 */
#include "write_goto_previous_chapter.h"

#include "module/write/engine/module_chapter.h"

QCoro::Task<void> WriteGotoPreviousChapter::run()
{
    auto switching = ModuleChapter::switchChapter(ModuleChapter::previousId);
    co_await std::move(switching);
}
