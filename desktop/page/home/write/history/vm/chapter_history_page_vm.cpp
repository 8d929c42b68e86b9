/*
 * Holds the state behind one chapter's version list: the chapter, its document, the versions read
 * from the history file and the selected index. ready() watches the document and refreshes; each
 * refresh runs load(), which fills these fields and signals the page. cover() and clear() ask
 * first and then write through the chapter manager; cover() ends in finish(), clear() in another
 * load. Where a coroutine uses members after a wait, it first checks a QPointer, as the object may
 * have been destroyed meanwhile.
 */
#include "chapter_history_page_vm.h"

#include "module/book/chapter_manager.h"
#include "module/editor/editor_markup.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/app/app_lifecycle.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "util/novel/writes.h"

#include <QPointer>

#include <algorithm>

ChapterHistoryPageVm::ChapterHistoryPageVm(
    std::int64_t chapterId, ChapterManager *chapters, const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _chapterId(chapterId)
    , _chapters(chapters ? *chapters : chapterManager())
    , _clock(clock ? clock : AppClock::system())
{ }

ChapterHistoryPageVm::~ChapterHistoryPageVm()
{
    // The watch is ended here as well as in dispose(), so that an object destroyed without
    // dispose() leaves none behind.
    _unwatch.unwatch();
}

// The pointer reaches into _versions and is good only until a load replaces the list. Code that
// waits must copy the version first, as cover() does.
const ChapterHistory *ChapterHistoryPageVm::selected() const
{
    if (!_versions || _selected < 0 || _selected >= _versions->size())
        return nullptr;
    return &_versions->at(_selected);
}

void ChapterHistoryPageVm::select(int index)
{
    if (!_versions || index < 0 || index >= _versions->size() || index == _selected)
        return;
    _selected = index;
    emit selectionChanged();
}

QString ChapterHistoryPageVm::currentTitle() const
{
    return _chapter ? _chapter->title : QString();
}

QString ChapterHistoryPageVm::currentContent() const
{
    return _chapter ? editorCleanContent(_chapter->content) : QString();
}

QCoro::Task<QList<TextDiffPart>> ChapterHistoryPageVm::compareSelected() const
{
    if (!selected())
        co_return QList<TextDiffPart>();
    // Both texts are captured by value before the wait, so the worker reads no member, and a load
    // that replaces the versions meanwhile does not disturb the diff.
    auto job = [before = selected()->text(), after = currentContent()] {
        return TextDiff::compute(before, after);
    };
    QList<TextDiffPart> parts = co_await runInBackground(std::move(job));
    co_return parts;
}

void ChapterHistoryPageVm::ready()
{
    BaseViewModel::ready();
    QPointer<ChapterHistoryPageVm> self(this);
    // The target is given as a function because load() replaces _document: asked later, it answers
    // with the document stored last, or none before the first load and once the chapter is gone.
    _unwatch = syncManager().watchTargetDocChange(
        [self]() -> std::optional<DocumentClient> { return self ? self->_document : std::nullopt; },
        [self] {
            if (self)
                self->refresh();
        });
    refresh();
}

void ChapterHistoryPageVm::refresh()
{
    detachLogged(load(), QStringLiteral("ChapterHistoryPageVm.load"));
}

void ChapterHistoryPageVm::dispose()
{
    _unwatch.unwatch();
    BaseViewModel::dispose();
}

QCoro::Task<> ChapterHistoryPageVm::load()
{
    // Each load takes a number and gives up after a wait if a newer one has started. With loads 1
    // and 2 running, load 1 resumes, finds 1 != 2 and leaves the fields to load 2.
    const int job = ++_loadJob;
    QPointer<ChapterHistoryPageVm> self(this);
    std::optional<BookChapterPo> chapter = _chapters.getChapter(_chapterId);
    auto asking = syncManager().getDocumentClient(_chapterId);
    std::optional<DocumentClient> document = co_await std::move(asking);
    if (!self || job != _loadJob)
        co_return;
    // An id without a live chapter (an outline's, or a chapter deleted or trashed elsewhere).
    if (!chapter || !document) {
        // Without these two, cover() and clear() stop at their checks even if the author says yes.
        // The versions already listed stay in place.
        _chapter.reset();
        _document.reset();
        finish(QVariant());
        co_return;
    }
    _chapter = std::move(chapter);
    _document = std::move(document);
    // The fields above are set before the file is read. If the read fails, the chapter's text is
    // the new one while the earlier versions and selection remain.
    const QString file = _chapter->history.path;
    auto reading = [file]() { return readChapterHistory(file); };
    std::optional<QList<ChapterHistory>> versions = co_await catchErrorData(std::move(reading));
    if (!self || job != _loadJob || !versions)
        co_return;
    _versions = std::move(versions);
    // A reload drops an earlier choice and goes back to place 0; an empty list gives -1, for which
    // selected() returns null.
    _selected = _versions->isEmpty() ? -1 : 0;
    emit versionsChanged();
    emit selectionChanged();
}

QCoro::Task<> ChapterHistoryPageVm::cover()
{
    QPointer<ChapterHistoryPageVm> self(this);
    if (!selected())
        co_return;
    // The version the author confirms: a reload during the question selects the newest one again.
    const ChapterHistory chosen = *selected();
    auto asking = ask(QStringLiteral("覆盖本地版本"),
        QStringLiteral("本地版本被覆盖后，您可在历史版本中找回，是否确认覆盖？"));
    const bool confirmed = co_await std::move(asking);
    // The chapter and document are tested after the answer, since a load during the question may
    // have reset them.
    if (!self || !confirmed || !_chapter || !_document)
        co_return;
    // The version is looked up by time and source, not by index, which a reload may have shifted:
    // one chosen at place 0 is still found at place 1 after a newer one arrives.
    const bool listed = _versions
        && std::any_of(_versions->cbegin(), _versions->cend(), [&chosen](const ChapterHistory &version) {
               return version.time() == chosen.time() && version.source() == chosen.source();
           });
    if (!listed) {
        handleError(QStringLiteral("该历史版本已不存在，请重新选择"));
        co_return;
    }
    const QString text = chosen.source();
    // The edit carries both texts: content is the chosen version, historyContent the text it
    // replaces, with the history file that belongs to it. The word count is taken from the same
    // text as content so the two agree.
    ChapterEdit edit;
    edit.content = text;
    edit.wordCount = Writes::wordCount(text);
    edit.inputCursor = -1;
    edit.updatedAt = _clock->nowMs();
    edit.normalUrgency = true;
    edit.historyFile = _chapter->history;
    edit.historyContent = _chapter->content;
    ChapterManager *chapters = &_chapters;
    DocumentClient record = *_document;
    // The job holds copies of the record and the edit and a plain pointer to the manager, not
    // this. It can finish after the view model is gone, but the manager must outlive it.
    auto writing = [chapters, record, edit]() { return chapters->modifyChapter(record, edit); };
    const std::optional<DocumentSpecialClient> written = co_await catchErrorData(std::move(writing));
    if (!self || !written)
        co_return;
    CommonLog::logInfo(QStringLiteral("章节%1的正文换成了历史版本%2").arg(_chapterId).arg(chosen.getTime()));
    finish(true);
}

QCoro::Task<> ChapterHistoryPageVm::clear()
{
    QPointer<ChapterHistoryPageVm> self(this);
    auto asking = ask(QStringLiteral("清空历史版本"),
        QStringLiteral("历史版本清空后将无法恢复，只能重新生成，是否确认清空？"));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || !_chapter || !_document)
        co_return;
    // A chapter without a history file has nothing to clear.
    if (!_chapter->history.path.isEmpty()) {
        ChapterManager *chapters = &_chapters;
        DocumentClient record = *_document;
        FileValue file = _chapter->history;
        auto clearing = [chapters, record, file]() { return chapters->clearChapterHistory(record, file); };
        const std::optional<DocumentSpecialClient> cleared = co_await catchErrorData(std::move(clearing));
        if (!self || !cleared)
            co_return;
    }
    // Also reached when there was no file to clear, so a confirmed clear that did not fail ends
    // with the list read again.
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<bool> ChapterHistoryPageVm::ask(QString title, QString text)
{
    if (_confirm) {
        auto asking = _confirm(title, text);
        const bool yes = co_await std::move(asking);
        co_return yes;
    }
    // Both actions need a yes: with nobody to ask, nothing changes.
    if (!appLifecycle())
        co_return false;
    auto asking
        = appLifecycle()->showConfirmSafe(title, text, true, QStringLiteral("取消"), QStringLiteral("确定"));
    const bool yes = co_await std::move(asking);
    co_return yes;
}

// The page is asked to close at most once, as _finished is not set back. A later load that finds
// the chapter gone adds no second signal after cover() has finished with true.
void ChapterHistoryPageVm::finish(const QVariant &result)
{
    if (_finished)
        return;
    _finished = true;
    emit finished(result);
}
