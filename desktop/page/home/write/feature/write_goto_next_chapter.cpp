/*
 * Asks the chapter module for nextId and completes when the switch has finished.
 */
#include "write_goto_next_chapter.h"

#include "module/write/engine/module_chapter.h"

QCoro::Task<void> WriteGotoNextChapter::run()
{
    auto switching = ModuleChapter::switchChapter(ModuleChapter::nextId);
    co_await std::move(switching);
}
