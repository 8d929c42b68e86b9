/*
 * Waits until the keyboard is hidden, then hands over to the chapter module's export.
 */
#include "write_chapter_export.h"

#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteChapterExport::run()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    ModuleChapter::exportChapter();
}
