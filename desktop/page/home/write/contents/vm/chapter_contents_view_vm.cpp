/*
 * Turns the author's actions on the contents tree into coroutines that call the chapter and volume
 * managers. Most of them run their work through guarded(), which turns an exception into a failure
 * message and a false result. The view model can be destroyed during any co_await, so code that
 * uses it afterwards holds a QPointer and checks it first. Chapter creations are chained through
 * _creationTail, and scrolling that depends on rebuilt rows is handed to the contents model as an
 * update callback.
 */
#include "chapter_contents_view_vm.h"

#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "page/waiting_dialog_humanize.h"
#include "tool/app/app_lifecycle.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"

#include <QPointer>

QString ChapterContentsViewVm::reverseKey(std::int64_t bookId)
{
    // One key per book, for example "ContentsReverse:42" for book 42, whereas showWordsKey is
    // shared by all books.
    return QStringLiteral("ContentsReverse:%1").arg(bookId);
}

ChapterContentsViewVm::ChapterContentsViewVm(std::int64_t bookId,
    ContentsChapterModel::WritingIdGetter writingId, Scheduler *scheduler, QObject *parent)
    : ModelViewModel<ContentsChapterModel>(false, parent)
    , _bookId(bookId)
    , _writingId(std::move(writingId))
    , _scheduler(scheduler)
    , _showWords(kv().optBool(showWordsKey, true))
{
    // The tail starts out completed, otherwise the first createChapter would wait for a
    // predecessor that does not exist.
    _creationTail.complete(true);
}

QList<BaseModel *> ChapterContentsViewVm::createModels()
{
    // The key's presence is the setting and its value is not read, which is why toggleReverse
    // removes the key instead of storing false.
    const bool reverse = kv().containsKey(reverseKey(_bookId));
    return {new ContentsChapterModel(_bookId, reverse, _writingId, _scheduler)};
}

void ChapterContentsViewVm::initState()
{
    BaseViewModel::initState();
    // The rows are read while the page around the tree is still being built.
    model()->ready();
}

void ChapterContentsViewVm::refresh()
{
    detachLogged(model()->refresh(), QStringLiteral("ChapterContentsViewVm.refresh"));
}

void ChapterContentsViewVm::dispose()
{
    // Set first, so a creation still waiting in the queue finds the flag when its turn comes and
    // makes nothing.
    _disposed = true;
    BaseViewModel::dispose();
    if (!allModels().isEmpty())
        model()->dispose();
}

QCoro::Task<bool> ChapterContentsViewVm::guarded(
    QPointer<ChapterContentsViewVm> self, std::function<QCoro::Task<>()> job, bool busy)
{
    // `job` is a by-value parameter, so it lives in this coroutine's frame until the end. That
    // keeps the captures of a job that is itself a coroutine, like the one in createVolume, alive
    // while it runs.
    std::shared_ptr<WaitingDialogHumanize> waiting;
    std::optional<Completer<bool>> shown;
    if (busy) {
        waiting = WaitingDialogHumanize::create();
        shown = waiting->showDialog();
    }
    // co_await is not allowed inside a catch block, so the exception is kept and dealt with once
    // the waiting dialog has been taken down. Success and failure both pass through that step.
    std::exception_ptr error;
    try {
        auto running = job();
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (waiting) {
        waiting->hideDialog();
        co_await *shown;
    }
    if (!error)
        co_return true;
    const QString text = BaseViewModel::errorText(error);
    // The failure is still shown when the view model is gone, just without going through it.
    if (self)
        self->handleError(text);
    else
        Toasts::showFail(text);
    co_return false;
}

QCoro::Task<bool> ChapterContentsViewVm::ask(QString title, QString content)
{
    if (_confirm) {
        auto asking = _confirm(title, content);
        const bool yes = co_await std::move(asking);
        co_return yes;
    }
    // Deleting needs a yes: with nobody to ask, nothing is deleted.
    if (!appLifecycle())
        co_return false;
    auto asking = appLifecycle()->showConfirmSafe(
        title, content, true, QStringLiteral("取消"), QStringLiteral("确定"));
    const bool yes = co_await std::move(asking);
    co_return yes;
}

QCoro::Task<> ChapterContentsViewVm::createChapter(
    std::int64_t volumeId, std::optional<std::int64_t> anchorChapterId)
{
    QPointer<ChapterContentsViewVm> self(this);
    emit chapterCreating();
    Completer<bool> mine;
    Completer<bool> before = _creationTail;
    // Each call takes the previous tail and leaves its own before it first suspends. With calls A,
    // B and C in a row, B waits for A's completer and C for B's, so chapters are made in the order
    // asked for. chapterCreating is emitted before the wait, so several may arrive before the
    // first chapterCreatingEnded.
    _creationTail = mine;
    co_await before;
    if (self && !self->_disposed) {
        auto creating = guarded(
            self,
            [self, volumeId, anchorChapterId]() { return self->createChapterNow(volumeId, anchorChapterId); },
            false);
        co_await std::move(creating);
    }
    if (self)
        emit self->chapterCreatingEnded();
    // Completed on every path, also after a failure, a dispose or the view model's destruction,
    // because the next call in the queue waits for it.
    mine.complete(true);
}

QCoro::Task<> ChapterContentsViewVm::createChapterHere()
{
    // Without a getter the volume is 0, the book's top level.
    const std::int64_t volumeId = _currentVolume ? _currentVolume() : 0;
    auto creating = createChapter(volumeId);
    co_await std::move(creating);
}

QCoro::Task<> ChapterContentsViewVm::createChapterNow(
    std::int64_t volumeId, std::optional<std::int64_t> anchorChapterId)
{
    QPointer<ChapterContentsViewVm> self(this);
    auto creating = chapterManager().createEmptyChapter(_bookId, volumeId, anchorChapterId);
    const DocumentSpecialClient created = co_await std::move(creating);
    // The chapter is already stored at this point; if the panel has gone, it is simply not
    // announced or opened.
    if (!self)
        co_return;
    emit self->chapterCreated(created.id);
    // A local copy, so the function object outlives the view model if that is destroyed while the
    // chapter opens. An exception from here reaches guarded() in createChapter.
    const OpenChapter open = self->_openNewChapter ? self->_openNewChapter : self->_openChapter;
    if (open) {
        auto opening = open(volumeId, created.id);
        co_await std::move(opening);
    }
}

QCoro::Task<bool> ChapterContentsViewVm::createVolume(QString name)
{
    // Trimming serves this test only: "  " is refused, while " A " is passed on with its spaces.
    if (name.trimmed().isEmpty())
        co_return false;
    QPointer<ChapterContentsViewVm> self(this);
    // Copied so that the job does not reach into the view model while it runs.
    const std::int64_t bookId = _bookId;
    auto creating = guarded(
        self,
        [bookId, name]() -> QCoro::Task<> {
            auto running = volumeManager().createVolume(bookId, name);
            co_await std::move(running);
        },
        false);
    const bool created = co_await std::move(creating);
    if (!created || !self)
        co_return false;
    ContentsChapterModel *contents = self->model();
    QPointer<ContentsChapterModel> target(contents);
    contents->addContentsUpdateCallback([target] {
        if (target)
            target->scrollToFoot();
    });
    co_return true;
}

QCoro::Task<bool> ChapterContentsViewVm::renameVolume(std::int64_t volumeId, QString name)
{
    if (name.trimmed().isEmpty())
        co_return false;
    // Nothing of the view model is used after the wait, so no check of it is needed here, unlike
    // in createVolume.
    auto renaming = guarded(
        QPointer<ChapterContentsViewVm>(this),
        [volumeId, name]() { return volumeManager().modifyName(volumeId, name); }, false);
    const bool done = co_await std::move(renaming);
    co_return done;
}

QCoro::Task<bool> ChapterContentsViewVm::renameChapter(std::int64_t chapterId, QString title)
{
    if (title.trimmed().isEmpty())
        co_return false;
    auto renaming = guarded(
        QPointer<ChapterContentsViewVm>(this),
        [chapterId, title]() { return chapterManager().modifyTitle(chapterId, title); }, false);
    const bool done = co_await std::move(renaming);
    co_return done;
}

QCoro::Task<bool> ChapterContentsViewVm::deleteVolume(std::int64_t volumeId)
{
    QPointer<ChapterContentsViewVm> self(this);
    auto asking = ask(QStringLiteral("删除卷"),
        QStringLiteral("卷删除后，内部章节将一并删除，可通过章节回收站恢复，是否确认删除？"));
    const bool yes = co_await std::move(asking);
    // False covers a declined question, a closed panel and a failed move to the trash alike. A yes
    // given after the view model has gone deletes nothing.
    if (!yes || !self)
        co_return false;
    const std::int64_t bookId = self->_bookId;
    auto trashing = guarded(
        self, [bookId, volumeId]() { return volumeManager().trashVolume(bookId, volumeId); }, true);
    const bool done = co_await std::move(trashing);
    co_return done;
}

QCoro::Task<bool> ChapterContentsViewVm::deleteChapter(std::int64_t chapterId)
{
    QPointer<ChapterContentsViewVm> self(this);
    auto asking
        = ask(QStringLiteral("删除章节"), QStringLiteral("章节删除后，可通过章节回收站恢复，是否确认删除？"));
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return false;
    auto trashing = guarded(
        self, [chapterId]() { return chapterManager().trashChapter(chapterId); }, true);
    const bool done = co_await std::move(trashing);
    co_return done;
}

QCoro::Task<> ChapterContentsViewVm::switchChapter(int index)
{
    QPointer<ChapterContentsViewVm> self(this);
    const QList<ContentsVoPtr> &rows = model()->contents();
    if (index < 0 || index >= rows.size())
        co_return;
    // The shared pointer keeps the row alive across the wait below, even if the model drops it
    // from its list. Volume rows and "新建章节" rows fail the cast and end the call.
    auto row = std::dynamic_pointer_cast<ContentsChapterWithSyncVo>(rows.at(index));
    if (!row || row->id == model()->writingId())
        co_return;
    if (_openChapter) {
        const std::int64_t volumeId = row->volumeId;
        const std::int64_t chapterId = row->id;
        OpenChapter open = _openChapter;
        auto opening = guarded(
            self, [open, volumeId, chapterId]() { return open(volumeId, chapterId); }, false);
        co_await std::move(opening);
    }
    if (!self)
        co_return;
    // The rows may have been rebuilt meanwhile: find the chapter again.
    const QList<ContentsVoPtr> &now = self->model()->contents();
    // Matched by id, since the index may have shifted: a chapter tapped at 5 can be at 3 by now.
    // If it is no longer listed, no row is marked.
    for (int i = 0; i < now.size(); ++i) {
        if (auto *chapter = dynamic_cast<ContentsChapterWithSyncVo *>(now.at(i).get());
            chapter && chapter->id == row->id) {
            self->model()->swapWritingChapter(i, *chapter);
            break;
        }
    }
}

void ChapterContentsViewVm::wantDisplayWriting()
{
    ContentsChapterModel *contents = model();
    contents->expandWritingOnce();
    QPointer<ChapterContentsViewVm> self(this);
    // The row's index is looked up in the callback, not now, because expanding the volume changes
    // which rows are listed.
    contents->addContentsUpdateCallback([self] {
        if (!self || self->_disposed)
            return;
        const std::optional<int> index = self->model()->writingIndex();
        if (!index)
            return;
        // With rows 10 to 20 on screen, a chapter at 15 leaves the list where it is and one at 25
        // scrolls to it. The bounds are -1 until the list has reported rows, which counts as not
        // on screen.
        if (*index >= self->_firstVisible && *index <= self->_lastVisible && self->_firstVisible >= 0)
            return;
        self->model()->scrollToTarget(*index);
    });
}

void ChapterContentsViewVm::toggleShowWords()
{
    // The switch changes in memory first and the write runs detached, so the redraw does not wait
    // for storage.
    _showWords = !_showWords;
    detachLogged(
        kv().setBool(showWordsKey, _showWords), QStringLiteral("ChapterContentsViewVm.toggleShowWords"));
    setState();
}

void ChapterContentsViewVm::toggleReverse()
{
    ContentsChapterModel *contents = model();
    // The model gets the new order directly, so the refresh below does not depend on the detached
    // write having finished.
    contents->setReverse(!contents->reverse());
    if (contents->reverse())
        detachLogged(
            kv().setBool(reverseKey(_bookId), true), QStringLiteral("ChapterContentsViewVm.toggleReverse"));
    else
        detachLogged(kv().remove(reverseKey(_bookId)), QStringLiteral("ChapterContentsViewVm.toggleReverse"));
    refresh();
}

bool ChapterContentsViewVm::moveRow(int from, int to)
{
    return model()->moveRow(from, to);
}

QCoro::Task<bool> ChapterContentsViewVm::saveContentsSort()
{
    // The job holds its own list, so a rebuild during the save cannot change which rows are saved
    // or their order. The row objects themselves are shared, not cloned.
    const QList<ContentsVoPtr> rows = model()->realContents();
    auto saving = guarded(
        QPointer<ChapterContentsViewVm>(this), [rows]() { return chapterManager().modifyChapterSort(rows); },
        true);
    const bool done = co_await std::move(saving);
    co_return done;
}

void ChapterContentsViewVm::onObserveItem(int first, int last)
{
    // Both bounds are inclusive, and an empty list reports -1 for each; wantDisplayWriting reads
    // them when its callback runs.
    _firstVisible = first;
    _lastVisible = last;
}
