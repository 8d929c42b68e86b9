/*
 * Keeps the batch dialog's tree and flat chapter list in step with the stored book, and trashes or
 * merges chapters. The monitor made in ready calls refresh, which starts load; load reads the
 * rows, has buildTree nest them and emits rowsChanged. The tree and the flat list share the same
 * chapter objects. _generation lets only the newest load publish, and _disposed stops later ones.
 * Trash and merge check the chapters again when they run, since the rows on screen may be out of
 * date, and leave the lists to the next reload.
 */
#include "chapter_batch_dialog_vm.h"

#include "chapter_move_volume_dialog_vm.h"
#include "module/book/chapter_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_volume.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"
#include "util/novel/writes.h"
#include "waiting_toast.h"

#include <QPointer>

#include <algorithm>

namespace {

// These marks decide which edits cause a reload. A field newly shown in the rows needs its mark
// here, or the dialog keeps showing the old value.
QList<DocType> watchedTypes()
{
    return {
        DocType::change(DocBookVolume::documentType,
            {DocBookVolume::markName(), DocBookVolume::markSort(), DocBookVolume::markTrashedAt()}),
        DocType::change(DocBookChapter::documentType,
            {DocBookChapter::markVolumeId(), DocBookChapter::markTitle(), DocBookChapter::markWordCount(),
                DocBookChapter::markSort(), DocBookChapter::markTrashedAt()}),
    };
}

// Keeps the given order, which mergeChapter relies on for the order of the text and for the last
// chapter.
QList<std::int64_t> idsOf(const QList<ChapterRowPtr> &chapters)
{
    QList<std::int64_t> ids;
    ids.reserve(chapters.size());
    for (const ChapterRowPtr &chapter : chapters)
        ids.append(chapter->id);
    return ids;
}

} // namespace

// The scheduler is not owned, so one passed in must outlive this view model; null selects the
// system scheduler.
ChapterBatchDialogVm::ChapterBatchDialogVm(std::int64_t bookId, Scheduler *scheduler, QObject *parent)
    : SimpleViewModel(false, parent)
    , _bookId(bookId)
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _pageVisible(std::make_unique<PageVisibleNotifier>(true))
{ }

// Defined here because the unique_ptr members need the complete monitor and notifier types to
// delete them, and the header only declares those.
ChapterBatchDialogVm::~ChapterBatchDialogVm() = default;

void ChapterBatchDialogVm::ready()
{
    if (_disposed)
        return;
    // The monitor is made once; a later ready only fires it again. The first load also comes
    // through its callback, not from a direct call.
    if (!_monitor) {
        QPointer<ChapterBatchDialogVm> self(this);
        _monitor = std::make_unique<DocStatusMonitor>(
            *_pageVisible,
            [self] {
                if (self)
                    self->refresh();
            },
            watchedTypes(), std::nullopt, std::chrono::seconds(1), *_scheduler);
    }
    _monitor->shot();
}

void ChapterBatchDialogVm::refresh()
{
    if (!_disposed)
        detachLogged(load(), QStringLiteral("ChapterBatchDialogVm.load"));
}

void ChapterBatchDialogVm::dispose()
{
    // Set first, so that a refresh or a resuming load during the teardown does nothing. The
    // monitor goes before the notifier because it was built with a reference to it.
    _disposed = true;
    if (_monitor) {
        _monitor->dispose();
        _monitor.reset();
    }
    _pageVisible->dispose();
    SimpleViewModel::dispose();
}

QCoro::Task<> ChapterBatchDialogVm::load()
{
    QPointer<ChapterBatchDialogVm> self(this);
    // Each load takes a number. If loads 4 and 5 overlap, load 4 resumes, finds _generation at 5
    // and drops its rows, whichever read finishes first.
    const std::int64_t generation = ++_generation;
    auto reading = chapterManager().readContentsRows(_bookId);
    const ContentsRows read = co_await std::move(reading);
    if (!self || self->_disposed || generation != self->_generation)
        co_return;
    QList<std::shared_ptr<ContentsVolumeSortVo>> volumes;
    for (const auto &volume : read.volumes)
        volumes.append(volume);
    QList<ChapterRowPtr> chapters;
    for (const auto &chapter : read.chapters)
        chapters.append(chapter);
    // The tree is built before the next line moves the list away.
    self->_rows = buildTree(volumes, chapters);
    self->_chapters = std::move(chapters);
    self->_loaded = true;
    emit self->rowsChanged();
}

// Each volume takes its own chapters and the root chapters due before it, and passes the rest on
// in unchanged order. With volumes at sort 10 and 20 and root chapters at 5, 10, 15 and 30, the
// result is 5, 10, first volume, 15, second volume, 30. This relies on the volumes arriving in
// ascending sort.
QList<ContentsVoPtr> ChapterBatchDialogVm::buildTree(
    const QList<std::shared_ptr<ContentsVolumeSortVo>> &volumes, const QList<ChapterRowPtr> &chapters)
{
    QList<ContentsVoPtr> tree;
    QList<ChapterRowPtr> remaining = chapters;
    for (const auto &volume : volumes) {
        // Emptied first, so that building again from the same volume objects does not list
        // chapters twice.
        volume->chapters.clear();
        volume->expanded = false;
        QList<ChapterRowPtr> left;
        for (const ChapterRowPtr &chapter : std::as_const(remaining)) {
            if (chapter->volumeId == volume->id) {
                // A plain back pointer: the volume owns the chapter, so the link is valid only
                // while the volume lives.
                chapter->parent = volume.get();
                volume->chapters.append(chapter);
            } else if (chapter->volumeId == 0 && chapter->sort <= volume->sort) {
                chapter->parent = nullptr;
                tree.append(chapter);
            } else {
                left.append(chapter);
            }
        }
        remaining = std::move(left);
        tree.append(volume);
    }
    for (const ChapterRowPtr &chapter : std::as_const(remaining)) {
        chapter->parent = nullptr;
        tree.append(chapter);
    }
    return tree;
}

QCoro::Task<bool> ChapterBatchDialogVm::trashChapter(QList<ChapterRowPtr> chapters)
{
    const QList<std::int64_t> ids = idsOf(chapters);
    const std::int64_t bookId = _bookId;
    auto trashing = [bookId, ids]() -> QCoro::Task<> {
        // One chapter that is gone or belongs to another book throws here, before any is trashed.
        ChapterMoveVolumeDialogVm::requireLiveChapters(bookId, ids);
        auto storing = chapterManager().trashChapters(ids);
        co_await std::move(storing);
    };
    auto waitingFor = waitingWithToast(this, std::move(trashing), QStringLiteral("删除成功"));
    const bool done = co_await std::move(waitingFor);
    co_return done;
}

// Titles "A" and "B" with contents "x" and "y" give "A\nx\n\nB\ny". An empty title still leaves
// its line break.
QString ChapterBatchDialogVm::mergedText(const QList<ChapterBodyVo> &bodies)
{
    std::int64_t words = 0;
    QString text;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const ChapterBodyVo &body = bodies.at(i);
        words += body.wordCount;
        // The sum uses the stored word counts. 12000 and 8000 make exactly 20000 and pass; one
        // word more throws.
        if (words > mergeWordLimit)
            throw AppException(QStringLiteral("合并章节的内容字数过多"));
        if (i > 0)
            text += QStringLiteral("\n\n");
        if (!body.title.isEmpty())
            text += body.title;
        text += QLatin1Char('\n');
        text += body.content;
    }
    return text;
}

QCoro::Task<bool> ChapterBatchDialogVm::mergeChapter(QList<ChapterRowPtr> chapters, QString title)
{
    const std::int64_t bookId = _bookId;
    const QList<std::int64_t> ids = idsOf(chapters);
    // The last chapter in the given order supplies both the position and the volume of the new
    // one, so callers pass the list in contents order.
    const std::int64_t lastId = ids.isEmpty() ? 0 : ids.last();
    const std::int64_t lastVolume = chapters.isEmpty() ? 0 : chapters.last()->volumeId;
    auto merging = [bookId, ids, lastId, lastVolume, title]() -> QCoro::Task<> {
        ChapterMoveVolumeDialogVm::requireLiveChapters(bookId, ids);
        const std::optional<QList<ChapterBodyVo>> read = chapterManager().getBodyByChapterIds(ids);
        if (!read || read->isEmpty())
            throw AppException(QStringLiteral("加载章节内容失败"));
        // The store answers in its own order: the merge follows the chosen order.
        QList<ChapterBodyVo> bodies;
        // A chosen chapter without a body fails the whole merge before anything is created, so no
        // text is left out silently.
        for (const std::int64_t id : ids) {
            const auto found = std::find_if(
                read->begin(), read->end(), [id](const ChapterBodyVo &body) { return body.id == id; });
            if (found == read->end())
                throw AppException(QStringLiteral("加载章节内容失败"));
            bodies.append(*found);
        }
        const QString text = mergedText(bodies);
        NewChapterOptions options;
        options.anchorChapterId = lastId;
        // The word count is taken from the merged text, titles included, so it can differ from the
        // sum checked against the limit.
        auto creating = chapterManager().createNewChapter(
            bookId, lastVolume, title, text, false, Writes::wordCount(text), options);
        co_await std::move(creating);
    };
    auto waitingFor = waitingWithToast(this, std::move(merging), QStringLiteral("合并成功"));
    const bool done = co_await std::move(waitingFor);
    co_return done;
}
