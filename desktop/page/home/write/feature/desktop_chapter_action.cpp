/*
 * Turns the chapter hooks into detached tasks for export and preview, while the information dialog
 * is shown directly. Both tasks first pass through releaseAndSave, which hides the keyboard and
 * waits for the save. They are static and hold the controller and chapter by QPointer, so they do
 * not depend on this object while they wait.
 */
#include "desktop_chapter_action.h"

#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/write/outline/write_chapter_info_dialog.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "module/write/session/chapter_session.h"
#include "tool/tasks/detach_logged.h"
#include "widget/editor/edit_controller.h"

DesktopChapterAction::DesktopChapterAction(EditController *controller)
    : _controller(controller)
{ }

void DesktopChapterAction::onExportChapter()
{
    // The hook returns at once; the task runs on by itself under the given name.
    detachLogged(exportChapter(_controller, QPointer<ChapterSession>(&chapter())),
        QStringLiteral("DesktopChapterAction.onExportChapter"));
}

void DesktopChapterAction::onPreviewChapter(ChapterSession &chapter)
{
    detachLogged(previewChapter(_controller, QPointer<ChapterSession>(&chapter)),
        QStringLiteral("DesktopChapterAction.onPreviewChapter"));
}

void DesktopChapterAction::onShowChapterInfo()
{
    WriteChapterInfoDialog::showFor(_controller);
}

QCoro::Task<bool> DesktopChapterAction::releaseAndSave(
    QPointer<EditController> controller, QPointer<ChapterSession> chapter)
{
    // A missing controller only skips the keyboard step; the save is still awaited.
    if (controller)
        controller->hideKeyboard();
    if (chapter) {
        auto saving = chapter->waitingSave();
        co_await std::move(saving);
    }
    // Tested after the wait, because the chapter can be closed while its save runs.
    co_return !chapter.isNull();
}

QCoro::Task<> DesktopChapterAction::exportChapter(
    QPointer<EditController> controller, QPointer<ChapterSession> chapter)
{
    auto saving = releaseAndSave(controller, chapter);
    const bool open = co_await std::move(saving);
    if (!open)
        co_return;
    // Read only now, after the save, so the row carries the chapter's title and word count as they
    // are at this point.
    const ChapterInfoVo info = chapter->getChapterInfo();
    ChapterVo row;
    row.id = info.id;
    row.title = info.title;
    row.wordCount = info.wordCount;
    auto showing = (new ChapterExportDialog({row}))->show();
    co_await std::move(showing);
}

QCoro::Task<> DesktopChapterAction::previewChapter(
    QPointer<EditController> controller, QPointer<ChapterSession> chapter)
{
    auto saving = releaseAndSave(controller, chapter);
    const bool open = co_await std::move(saving);
    if (!open)
        co_return;
    BookPreviewData data;
    // The chapter is used only before the next wait; the preview gets its ids by value.
    data.bookId = chapter->param().bookId;
    data.chapterId = chapter->param().chapterId;
    auto opening = BookPreviewPage::goTo(data);
    co_await std::move(opening);
}
