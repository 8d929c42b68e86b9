#include "write_chapter_export.h"

#include "chapter_open_check.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_editor.h"

QWidget *WriteChapterExport::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new ChapterActivityWidget(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteChapterExport::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!chapterOpen(*shortcut))
        co_return;
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    ModuleChapter::exportChapter();
}
