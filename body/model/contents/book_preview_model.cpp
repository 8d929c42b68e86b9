/*
 * Builds the reader's chapters and the table of contents of a book as two parallel lists, together
 * with the index of the chapter to open. loadContents reads volumes and chapters, waits if the
 * read was too quick, groups the chapters in local lists, and only then stores the results and
 * emits contentsLoaded. chapterText reads one chapter on its own and uses none of that state.
 */
#include "model/contents/book_preview_model.h"

#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "module/editor/editor_markup.h"
#include "tool/app/completer.h"
#include "tool/event/scheduler.h"
#include "tool/time/app_clock.h"

#include <QPointer>

#include <algorithm>

BookPreviewModel::BookPreviewModel(std::int64_t bookId, std::optional<std::int64_t> openChapterId,
    Scheduler *scheduler, const AppClock *clock, QObject *parent)
    : BaseModel(parent)
    , _bookId(bookId)
    , _openChapterId(openChapterId)
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _clock(clock ? clock : AppClock::system())
{ }

QCoro::Task<> BookPreviewModel::loadContents()
{
    QPointer<BookPreviewModel> self(this);
    const qint64 start = _clock->nowMs();
    const auto volumes = volumeManager().getContentsVolumeVos(_bookId);
    QList<std::shared_ptr<ContentsChapterVo>> remaining = chapterManager().getContentsChapterVos(_bookId);
    const qint64 elapsed = _clock->nowMs() - start;
    // A read of 120 ms waits another 180 ms. A read of 300 ms or more, or a book without chapters,
    // goes on at once.
    if (!remaining.isEmpty() && elapsed < minimumLoading.count()) {
        Completer<bool> waited;
        _scheduler->schedule(std::chrono::milliseconds(minimumLoading.count() - elapsed), this,
            [waited]() mutable { waited.complete(true); });
        co_await waited;
        // The model may be destroyed during the wait. Nothing below suspends again, so this one
        // check is enough.
        if (!self)
            co_return;
    }

    QList<ReaderChapter> chapters;
    QList<ContentsPreviewVo> contents;
    int startIndex = -1;
    const std::optional<std::int64_t> open = self->_openChapterId;
    // Each pass takes one volume's chapters out of remaining and keeps the others in their order,
    // so whatever is left after the loop belongs to no listed volume.
    for (const auto &volume : volumes) {
        QList<std::shared_ptr<ContentsChapterVo>> kept;
        bool first = true;
        for (const auto &chapter : std::as_const(remaining)) {
            if (chapter->volumeId != volume->id) {
                kept.append(chapter);
                continue;
            }
            const ReaderChapter reader {chapter->id, chapter->wordCount, volume->name, chapter->title};
            // The size before the append is the index this chapter is about to get.
            if (open == chapter->id)
                startIndex = int(chapters.size());
            chapters.append(reader);
            contents.append({reader, first});
            first = false;
        }
        remaining = std::move(kept);
    }
    // Chapters without a live volume come first.
    for (int i = 0; i < remaining.size(); ++i) {
        const auto &chapter = remaining.at(i);
        const ReaderChapter reader {
            chapter->id, chapter->wordCount, QStringLiteral("无名卷"), chapter->title};
        chapters.insert(i, reader);
        contents.insert(i, {reader, i == 0});
        // Each insertion in front moves a start chapter already found one place back: index 4 with
        // two such chapters becomes 6. A value of -1 (not found) stays as it is.
        if (open == chapter->id)
            startIndex = i;
        else if (startIndex >= i)
            ++startIndex;
    }
    self->_chapters = std::move(chapters);
    self->_contents = std::move(contents);
    self->_startIndex = std::max(startIndex, 0);
    emit self->contentsLoaded();
}

QString BookPreviewModel::chapterText(std::int64_t chapterId)
{
    return editorCleanContent(chapterManager().getChapterContentOpt(chapterId));
}
