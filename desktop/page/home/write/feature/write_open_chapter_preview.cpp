#include "write_open_chapter_preview.h"

#include "chapter_open_check.h"
#include "module/write/engine/module_chapter.h"

QWidget *WriteOpenChapterPreview::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new ChapterActivityWidget(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteOpenChapterPreview::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!chapterOpen(*shortcut))
        co_return;
    ModuleChapter::previewChapter();
}
