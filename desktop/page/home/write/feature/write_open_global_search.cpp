/*
 * Hides the keyboard, waits for the save and only then opens the search, so the search starts
 * after the latest text is saved; the ids are read after both waits.
 */
#include "write_open_global_search.h"

#include "desktop/page/home/write/search/write_global_search_page.h"
#include "entity/vo/chapter_vo.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteOpenGlobalSearch::run()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    auto saving = ModuleChapter::waitingSave();
    co_await std::move(saving);
    const ChapterInfoVo info = ModuleChapter::getChapterInfo();
    auto opening = WriteGlobalSearchPage::goTo({info.bookId, info.volumeId});
    co_await std::move(opening);
}
