#include "write_goto_previous_chapter.h"

#include "chapter_open_check.h"
#include "module/write/engine/module_chapter.h"

QWidget *WriteGotoPreviousChapter::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new ChapterActivityWidget(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteGotoPreviousChapter::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!chapterOpen(*shortcut))
        co_return;
    auto switching = ModuleChapter::switchChapter(ModuleChapter::previousId);
    co_await std::move(switching);
}
