#include "write_open_global_search.h"

#include "chapter_open_check.h"
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "entity/vo/chapter_vo.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_editor.h"

QWidget *WriteOpenGlobalSearch::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new ChapterActivityWidget(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteOpenGlobalSearch::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!chapterOpen(*shortcut))
        co_return;
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    auto saving = ModuleChapter::waitingSave();
    co_await std::move(saving);
    const ChapterInfoVo info = ModuleChapter::getChapterInfo();
    auto opening = WriteGlobalSearchPage::goTo({info.bookId, info.volumeId});
    co_await std::move(opening);
}
