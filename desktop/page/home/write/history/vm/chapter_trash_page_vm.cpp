/*
 * Keeps the list of a book's trashed chapters and a selection, stored as a chapter id and turned
 * into an index by searching the list. ready() sets up a monitor on the trash mark of chapter
 * documents, and its callback leads through refresh() to load(), which replaces the list in one
 * synchronous step. Restoring and deleting go to the chapter manager and do not take the row out
 * here; that is left to the next load.
 */
#include "chapter_trash_page_vm.h"

#include "module/book/chapter_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book_chapter.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"

ChapterTrashPageVm::ChapterTrashPageVm(
    std::int64_t bookId, ChapterManager *chapters, Scheduler *scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _bookId(bookId)
    , _chapters(chapters ? *chapters : chapterManager())
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
{ }

ChapterTrashPageVm::~ChapterTrashPageVm() = default;

std::optional<ChapterTrashVo> ChapterTrashPageVm::selected() const
{
    const int index = selectedIndex();
    if (index < 0)
        return std::nullopt;
    return _list.at(index);
}

// Gives -1 both when nothing is selected and when the selected id is no longer listed. load()
// relies on the second case to notice that the chapter has gone.
int ChapterTrashPageVm::selectedIndex() const
{
    if (!_selectedId)
        return -1;
    for (int i = 0; i < _list.size(); ++i) {
        if (_list.at(i).id == *_selectedId)
            return i;
    }
    return -1;
}

void ChapterTrashPageVm::select(int index)
{
    if (index < 0 || index >= _list.size() || index == selectedIndex())
        return;
    _selectedId = _list.at(index).id;
    emit selectionChanged();
}

QString ChapterTrashPageVm::preview(const QString &content)
{
    qsizetype start = 0;
    while (start < content.size() && content.at(start).isSpace())
        ++start;
    // Counted in characters, so a surrogate pair is never cut in half.
    qsizetype end = start;
    // count rises by one per character while end moves by two units for a surrogate pair: one
    // emoji among 35 characters makes the piece 36 units long. A high surrogate at the very end
    // counts as one unit, so end never passes the text's size.
    for (int count = 0; end < content.size() && count < previewLength; ++count)
        end += (content.at(end).isHighSurrogate() && end + 1 < content.size()) ? 2 : 1;
    return content.mid(start, end - start);
}

QString ChapterTrashPageVm::infoLine(const ChapterTrashVo &chapter)
{
    const QString gap = QStringLiteral("　　　");
    QString line;
    if (!chapter.volumeName.isEmpty())
        line = chapter.volumeName + gap;
    return line + QString::number(chapter.wordCount) + QStringLiteral("字") + gap + QStringLiteral("剩余保留")
        + QString::number(chapter.days) + QStringLiteral("天");
}

void ChapterTrashPageVm::ready()
{
    BaseViewModel::ready();
    // Trashing, restoring and deleting chapters (here, in the contents tree, the batch dialog or on
    // another device); the page counts as always shown.
    _monitor = DocStatusMonitor::alwaysVisible([this] { refresh(); },
        {DocType::change(DocBookChapter::documentType, {DocBookChapter::markTrashedAt()})}, *_scheduler);
    _monitor->shot();
}

void ChapterTrashPageVm::refresh()
{
    load();
}

void ChapterTrashPageVm::dispose()
{
    // Null when ready() has not run.
    if (_monitor)
        _monitor->dispose();
    BaseViewModel::dispose();
}

void ChapterTrashPageVm::load()
{
    _list = _chapters.getChapterTrashVos(_bookId);
    // A chapter restored or deleted elsewhere leaves the selection to the first one listed.
    if (selectedIndex() < 0)
        _selectedId = _list.isEmpty() ? std::nullopt : std::optional<std::int64_t>(_list.first().id);
    // Both signals are sent on every load, even with the selection kept, because the entry behind
    // the same id may have changed.
    emit listChanged();
    emit selectionChanged();
}

// The chapter is copied out before the selection is cleared, as selected() would give none
// afterwards. Clearing lets the next load choose the first row: with A, B, C listed and B deleted,
// A is selected. The selection is cleared even when the caller names another chapter.
std::optional<ChapterTrashVo> ChapterTrashPageVm::takeTarget(std::optional<ChapterTrashVo> chapter)
{
    if (!chapter)
        chapter = selected();
    _selectedId.reset();
    emit selectionChanged();
    return chapter;
}

QCoro::Task<> ChapterTrashPageVm::recoverChapter(std::optional<ChapterTrashVo> chapter)
{
    const std::optional<ChapterTrashVo> target = takeTarget(std::move(chapter));
    if (!target)
        co_return;
    ChapterManager *chapters = &_chapters;
    const std::int64_t id = target->id;
    const std::int64_t volumeId = target->volumeId;
    // The job holds copies of the ids and the manager's pointer, not this, so a reload that
    // replaces the list does not affect it.
    auto recovering = [chapters, id, volumeId]() { return chapters->recoverChapter(id, volumeId); };
    co_await catchError(std::move(recovering));
}

QCoro::Task<> ChapterTrashPageVm::deleteChapter(std::optional<ChapterTrashVo> chapter)
{
    const std::optional<ChapterTrashVo> target = takeTarget(std::move(chapter));
    if (!target)
        co_return;
    ChapterManager *chapters = &_chapters;
    const std::int64_t bookId = _bookId;
    const std::int64_t id = target->id;
    const std::int64_t volumeId = target->volumeId;
    auto deleting
        = [chapters, bookId, id, volumeId]() { return chapters->deleteChapter(bookId, id, volumeId); };
    // If this fails, the selection stays cleared until the next load or tap.
    co_await catchError(std::move(deleting));
}
