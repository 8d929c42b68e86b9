/*
 * Opens a book's chapters and outlines as editor sessions, keeps its word total and passes upload
 * events on to those sessions. The page's own choice, the author's new chapters and direct
 * requests all end in open, which queues them on _openTail so that they finish in the order asked.
 * A coroutine that needs the model after a wait first checks a QPointer to it, since the page can
 * close meanwhile. dispose cuts the listeners and the book watch, and after release the model
 * lives on until its last session has gone.
 */
#include "module/write/session/writer_model.h"

#include "module/editor/editor_content_changer.h"
#include "module/editor/input_area_core.h"
#include "module/editor/session_editor.h"
#include "module/sync/manager/doc_type.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/element/creation_assistant.h"
#include "module/write/session/article_session.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/interact_editing.h"
#include "module/write/session/outline_session.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "tool/app/app_lifecycle.h"
#include "tool/app/window_close_callbacks.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

QCoro::Task<bool> lifecycleConfirm(QString title, QString text, QString cancel, QString confirm)
{
    AppLifecycle *lifecycle = appLifecycle();
    // The caller waits for an answer, so having no way to ask is an error. lifecyclePrompt expects
    // none and only logs its text.
    if (!lifecycle)
        throw AppException(QStringLiteral("无法显示对话框：") + title);
    auto asking = lifecycle->showConfirmSafe(title, text, false, cancel, confirm);
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

void lifecyclePrompt(QString title, QString text)
{
    AppLifecycle *lifecycle = appLifecycle();
    if (!lifecycle) {
        CommonLog::logError(title + QLatin1Char(':') + text);
        return;
    }
    detachLogged(lifecycle->showPrompt(title, text), QStringLiteral("WriterModel.prompt"));
}

} // namespace

WriterModel::WriterModel(WriteChapterParam param, SessionEditor *editor, const AppClock *clock,
    Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , confirm(lifecycleConfirm)
    , prompt(lifecyclePrompt)
    , _param(param)
    , _editor(editor)
    , _clock(clock ? clock : AppClock::system())
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _assistant(creationAssistant().open(param.bookId))
    , _chapters(_clock)
    , _outlines(_clock)
    , _books(_clock)
{
    // Nothing precedes the first open, so the tail starts completed. Otherwise that open would
    // wait forever.
    _openTail.complete(true);
}

WriterModel::~WriterModel()
{
    dispose();
}

QString WriterModel::errorText(const std::exception_ptr &failure)
{
    // The pointer must not be null, as rethrow_exception requires. The catch order matters too: an
    // AppException gives its own message, and other standard exceptions give what() read as UTF-8.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

std::int64_t WriterModel::nowMs() const
{
    return _clock->nowMs();
}

QCoro::Task<void> WriterModel::ready()
{
    start();
    auto loading = initBook(_param.bookId);
    co_await std::move(loading);
}

void WriterModel::start()
{
    if (_started || _disposed)
        return;
    _started = true;
    if (!_documentListener) {
        _documentListener = std::make_shared<SimpleCloudSyncEvent>();
        // The listener is shared with the sync manager and its callbacks may run when the model is
        // gone, so they hold a QPointer instead of a bare this.
        QPointer<WriterModel> self(this);
        _documentListener->callUploadStart = [self](int kind) {
            if (self)
                self->onUploadStart(kind);
        };
        _documentListener->callSyncFail = [self](const QString &, const QString &) {
            if (self)
                self->onSyncFail();
        };
    }
    syncManager().addSyncListener(_documentListener);
    if (_editor) {
        // Called for its side effect: it creates _interactEditing, which the next line hands to
        // the editor.
        interactEditing();
        _editor->contentChanger()->addListener(_interactEditing, false);
    }
    if (_param.chapterId < 0)
        detachLogged(chooseChapter(), QStringLiteral("WriterModel.chooseChapter"));
    else
        detachLogged(openChapter(_param), QStringLiteral("WriterModel.openChapter"));
}

ChapterNotices::ChapterNotices(std::int64_t id)
    : _noted(std::make_shared<Noted>())
{
    // Every record of the id differs from a target that has no counter of its own.
    DocumentClient target;
    target.id = id;
    target.changed = std::numeric_limits<std::int64_t>::min();
    // The watch callbacks hold the notes weakly, so a callback that comes after this object has
    // gone finds nothing to write to.
    std::weak_ptr<Noted> noted = _noted;
    _unwatch
        = syncManager().watchTargetDocStatus([target]() -> std::optional<DocumentClient> { return target; },
            [noted](const DocumentClient &record, bool) {
                // Keeps the highest counter whatever the order of arrival: notices of 5, 9 and 7
                // leave 9.
                if (const std::shared_ptr<Noted> held = noted.lock())
                    held->newest = std::max(held->newest.value_or(record.changed), record.changed);
            },
            [noted] {
                if (const std::shared_ptr<Noted> held = noted.lock())
                    held->reset = true;
            });
}

ChapterNotices::~ChapterNotices()
{
    _unwatch.unwatch();
}

bool ChapterNotices::newerThan(const std::optional<DocumentClient> &record) const
{
    // After a reset the counters heard so far prove nothing about the record read, so it counts as
    // outdated.
    if (_noted->reset)
        return true;
    if (!_noted->newest)
        return false;
    // With 9 as the newest notice, a record read at 7 is outdated, but one read at 9 already
    // contains that change.
    return !record || *_noted->newest > record->changed;
}

QCoro::Task<ChapterReadAhead> WriterModel::readChapter(std::int64_t id)
{
    ChapterReadAhead read;
    // Noted from before the read begins: a save written after its snapshot is heard.
    read.notices = std::make_shared<ChapterNotices>(id);
    ChapterManager reader;
    try {
        auto opening = reader.readChapterOpening(id);
        ChapterOpening row = co_await std::move(opening);
        read.opening = std::move(row);
    } catch (...) {
        // Carried as a value, because a read ahead may fail before anyone waits for it. The
        // session that takes the read finds the failure there.
        read.failure = std::current_exception();
    }
    co_return read;
}

void WriterModel::readAhead()
{
    if (_readAhead || _started || _disposed || _param.chapterId <= 0)
        return;
    Completer<ChapterReadAhead> done;
    // The member and the coroutine each hold a copy of the same completer, so dropping the member
    // does not disturb the read that will complete it.
    _readAhead = done;
    _readAheadId = _param.chapterId;
    // The read lives in the coroutine's frame: it ends even when the page has gone.
    auto reading = [](std::int64_t id, Completer<ChapterReadAhead> done) -> QCoro::Task<> {
        auto read = readChapter(id);
        ChapterReadAhead value = co_await std::move(read);
        done.complete(std::move(value));
    };
    // The id and the completer go in as arguments, which the coroutine's frame copies. Captures
    // would belong to the lambda object, which ends with this function while the read still runs.
    detachLogged(reading(_param.chapterId, done), QStringLiteral("WriterModel.readAhead"));
}

std::optional<Completer<ChapterReadAhead>> WriterModel::takeReadAhead(std::int64_t chapterId)
{
    // A request for another chapter leaves the read in place for the chapter it belongs to.
    if (!_readAhead || chapterId != _readAheadId)
        return std::nullopt;
    std::optional<Completer<ChapterReadAhead>> taken = std::move(_readAhead);
    // Moving out of an optional leaves it engaged with a moved-from value, so it is emptied
    // explicitly and a second caller gets none.
    _readAhead.reset();
    return taken;
}

QCoro::Task<void> WriterModel::chooseChapter()
{
    QPointer<WriterModel> self(this);
    std::optional<WritingChapter> chosen;
    std::exception_ptr failure;
    try {
        auto reading = _chapters.readWritingChapter(_param.bookId);
        const std::optional<WritingChapter> read = co_await std::move(reading);
        chosen = read;
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure is looked at: a page that has closed shows no toast.
    if (!self || _disposed)
        co_return;
    if (failure) {
        const QString text = errorText(failure);
        CommonLog::logError(QStringLiteral("chooseChapter:") + text);
        Toasts::showFail(text);
        co_return;
    }
    // The author opened a chapter while the choice was read: theirs stays.
    if (_openingId || sessionOpt()) {
        CommonLog::logInfo(QStringLiteral("chooseChapter: book %1, chapter %2 already opened by the author, "
                                          "chosen %3 dropped")
                               .arg(_param.bookId)
                               .arg(editId())
                               .arg(chosen ? chosen->id : 0));
        // Rows listed before the author's chapter was asked for mark it now.
        emit chapterChosen();
        co_return;
    }
    // Kept until the author's new chapter is open; shown when making or opening it fails.
    if (_authorCreating > 0) {
        CommonLog::logInfo(
            QStringLiteral("chooseChapter: book %1, chosen %2 waits for the author's new chapter")
                .arg(_param.bookId)
                .arg(chosen ? chosen->id : 0));
        // An empty choice is kept as well, so a set _keptChoice means that the read has come back,
        // not that it found a chapter.
        _keptChoice = chosen.value_or(WritingChapter {});
        co_return;
    }
    auto opening = openChosen(chosen.value_or(WritingChapter {}));
    co_await std::move(opening);
}

QCoro::Task<void> WriterModel::openChosen(WritingChapter chosen)
{
    // Without a chosen chapter the page's request stays as it was and is opened with its negative
    // id. The parameter is updated before the signal so that its listeners get the chosen id from
    // editId().
    if (chosen.id > 0) {
        _param.chapterId = chosen.id;
        _param.volumeId = chosen.volumeId;
    }
    emit chapterChosen();
    auto opening = openChapter(_param);
    co_await std::move(opening);
}

void WriterModel::authorCreatingChapter()
{
    ++_authorCreating;
}

void WriterModel::authorCreatingEnded()
{
    if (_authorCreating > 0)
        --_authorCreating;
    // Creations can overlap: with two running, the first to end takes the count from 2 to 1 and
    // returns here, and only the second goes on to the kept choice.
    if (_authorCreating > 0 || !_keptChoice || _disposed)
        return;
    const WritingChapter kept = *_keptChoice;
    // Emptied before the check below, so a choice passed over because something is open or opening
    // is dropped for good and cannot open later.
    _keptChoice.reset();
    if (_openingId || sessionOpt())
        return;
    CommonLog::logInfo(QStringLiteral("chooseChapter: book %1, the author's new chapter did not open, "
                                      "chosen %2 opens")
                           .arg(_param.bookId)
                           .arg(kept.id));
    detachLogged(openChosen(kept), QStringLiteral("WriterModel.openChosen"));
}

QCoro::Task<void> WriterModel::initBook(std::int64_t bookId)
{
    QPointer<WriterModel> self(this);
    // Off the UI thread: the chapter may open before or after the figures arrive.
    auto reading = _books.readBookFigures(bookId);
    const std::optional<BookFigures> figures = co_await std::move(reading);
    if (!self || _disposed)
        co_return;
    if (!figures) {
        emit bookGone();
        co_return;
    }
    changeQuickInputs(BookManager::parseQuickInputs(figures->quickInput));
    _fee = figures->fee;
    // The contents may have given the same stored sum first.
    if (!_lastTotal)
        onBookWordsChange(figures->words);
    emit pageChanged();
    // A second call replaces the watch of the first, so a change to the book is not handled twice.
    if (_bookUnwatch)
        _bookUnwatch->unwatch();
    _bookUnwatch = syncManager().watchSingleDocStatus(
        bookId,
        [self](const DocumentClient &record) {
            if (self)
                self->onBookChange(record);
        },
        QList<DocType> {DocType::change(DocBook::documentType,
            {DocBook::markQuickInput(), DocBook::markFee(), DocBook::markTrashedAt()})});
}

void WriterModel::onBookChange(const DocumentClient &record)
{
    if (_disposed)
        return;
    // A record can carry several change bits at once. Trashing is tested first and ends the
    // handling, since the page closes and the other values no longer matter.
    if (record.change & DocBook::markTrashedAt()->mask()) {
        emit bookGone();
        return;
    }
    bool changed = false;
    if (record.change & DocBook::markQuickInput()->mask()) {
        changeQuickInputs(_books.getQuickInputs(_param.bookId));
        changed = true;
    }
    if (record.change & DocBook::markFee()->mask()) {
        _fee = _books.getFee(_param.bookId);
        changed = true;
    }
    if (changed)
        emit pageChanged();
}

template<typename Session, typename Param>
QCoro::Task<bool> WriterModel::open(Param param, std::int64_t id, QString logPrefix)
{
    QPointer<WriterModel> self(this);
    // Set before waiting for a turn, so editId() answers the article asked for last while earlier
    // opens are still running.
    _openingId = id;
    // Opens end in the order they were asked for: the chapter asked for last shows, even when an
    // earlier one (the page's choice) loads slower.
    Completer<bool> mine;
    // Each open waits for the tail it found and leaves its own completer as the new one. If A, B
    // and C are asked for in a row, B waits for A and C waits for B. The tail must be read before
    // it is replaced, or the open would wait for itself.
    Completer<bool> before = _openTail;
    _openTail = mine;
    co_await before;
    if (!self) {
        // Completed even though nothing was opened, because later opens may be waiting for this
        // one.
        mine.complete(true);
        co_return false;
    }
    std::exception_ptr failure;
    try {
        EditSession *existing = _editor->getSessionById(int(id));
        // An article already open is only brought to the front. The parameter is used just for a
        // new session.
        if (existing && qobject_cast<Session *>(existing)) {
            _editor->showSession(existing);
        } else {
            // Held through a QPointer because binding waits and the session may be destroyed
            // meanwhile. The delete after a failed binding then gets null, which does nothing.
            QPointer<Session> session = new Session(this, param);
            std::exception_ptr bindFailure;
            try {
                auto binding = _editor->bindSession(session);
                co_await std::move(binding);
            } catch (...) {
                bindFailure = std::current_exception();
            }
            if (bindFailure) {
                delete session.data();
                std::rethrow_exception(bindFailure);
            }
            if (self)
                emit pageChanged();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, and placed before the check of the model, so no
    // outcome leaves the next open waiting.
    mine.complete(true);
    if (!self)
        co_return false;
    // A read ahead that this open did not take (another chapter came first, or the open failed
    // before it) is of no more use.
    _readAhead.reset();
    // A later request may have replaced the id: when 7 ends after 9 was asked for, 9 stays as the
    // one being opened.
    if (_openingId == id)
        _openingId.reset();
    if (failure) {
        const QString text = errorText(failure);
        CommonLog::logError(logPrefix + text);
        Toasts::showFail(text);
        co_return false;
    }
    // Rows read while the open waited its turn were marked for the chapter shown before it.
    if constexpr (std::is_same_v<Session, ChapterSession>)
        emit chapterShown();
    co_return true;
}

QCoro::Task<bool> WriterModel::openChapter(WriteChapterParam param)
{
    auto opening = open<ChapterSession>(param, param.chapterId, QStringLiteral("openChapter:"));
    const bool opened = co_await std::move(opening);
    co_return opened;
}

QCoro::Task<bool> WriterModel::openOutline(WriteOutlineParam param)
{
    auto opening = open<OutlineSession>(param, param.outlineId, QStringLiteral("openOutline:"));
    const bool opened = co_await std::move(opening);
    co_return opened;
}

ArticleSession *WriterModel::sessionOpt() const
{
    // Null both when the editor has no current session and when that session is not an article.
    return qobject_cast<ArticleSession *>(_editor->currentSession());
}

QList<ArticleSession *> WriterModel::sessions() const
{
    // Built anew for each call, so a loop over it is not disturbed when the editor's own list
    // changes. The pointers are not guarded, and a caller that waits between uses must guard them
    // as saveAll does.
    QList<ArticleSession *> list;
    for (EditSession *session : _editor->sessions()) {
        if (auto *article = qobject_cast<ArticleSession *>(session))
            list.append(article);
    }
    return list;
}

QCoro::Task<void> WriterModel::saveAll()
{
    // Sessions can close during the waits below, so the list is taken once and each entry is
    // checked again after a wait.
    QList<QPointer<ArticleSession>> open;
    for (ArticleSession *session : sessions())
        open.append(session);
    for (const QPointer<ArticleSession> &session : open) {
        if (!session)
            continue;
        if (InputAreaCore *input = session->inputOpt()) {
            auto flushing = input->saveContent();
            co_await std::move(flushing);
        }
        if (!session)
            continue;
        // Waiting comes after the flush so that it covers the save the flush has just handed over.
        // A session without an input area still has its earlier saves waited for.
        auto waiting = session->waitSaves();
        co_await std::move(waiting);
    }
}

std::int64_t WriterModel::editId() const
{
    if (_openingId)
        return *_openingId;
    if (ArticleSession *session = sessionOpt())
        return session->editId();
    return _param.chapterId;
}

void WriterModel::reloadArticle()
{
    for (ArticleSession *session : sessions())
        detachLogged(session->reload(), QStringLiteral("WriterModel.reloadArticle"));
}

void WriterModel::onArticleNotFound(ArticleSession *session)
{
    _editor->unbindSession(session);
}

void WriterModel::dispose()
{
    // Runs at release and again from the destructor, so the second call must do nothing.
    if (_disposed)
        return;
    _disposed = true;
    _readAhead.reset();
    if (_interactEditing && _editor)
        _editor->contentChanger()->delListener(_interactEditing);
    if (_documentListener)
        syncManager().removeSyncListener(_documentListener);
    if (_bookUnwatch) {
        _bookUnwatch->unwatch();
        _bookUnwatch.reset();
    }
}

namespace {

// The completer is taken by value into the coroutine's frame, so the wait does not depend on the
// model or on the callback that started it.
QCoro::Task<void> waitDrained(std::optional<Completer<bool>> drained)
{
    if (drained)
        co_await *drained;
}

} // namespace

void WriterModel::release(std::unique_ptr<WriterModel> model)
{
    if (!model)
        return;
    // From here no smart pointer owns the model, and deleteWhenDrained is what ends it.
    WriterModel *book = model.release();
    book->dispose();
    // Set before the connections are made, because deleteWhenDrained ignores calls until it
    // exists.
    book->_drained = Completer<bool>();
    // Queued, so the check runs once the session has left the list of children and not in the
    // middle of its destruction.
    for (ArticleSession *session : book->findChildren<ArticleSession *>(Qt::FindDirectChildrenOnly))
        connect(session, &QObject::destroyed, book, &WriterModel::deleteWhenDrained, Qt::QueuedConnection);
    WindowCloseCallbacks::add(book, [drained = book->_drained] { return waitDrained(drained); });
    // The editor flushes and unbinds the sessions after this, as the page goes on closing.
    QMetaObject::invokeMethod(book, &WriterModel::deleteWhenDrained, Qt::QueuedConnection);
}

void WriterModel::deleteWhenDrained()
{
    // Several queued calls can arrive, one from release and one for each session destroyed. Those
    // that come after the drain, but before the deferred deletion, stop here.
    if (!_drained || _drained->isCompleted())
        return;
    if (!findChildren<ArticleSession *>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    // Completing lets a window that waits for this book close. The deletion is deferred to the
    // event loop, so the model is still whole while the waiters resume.
    _drained->complete(true);
    deleteLater();
}

InteractEditing &WriterModel::interactEditing()
{
    if (!_interactEditing)
        _interactEditing = std::make_shared<InteractEditing>();
    return *_interactEditing;
}

void WriterModel::onBookWordsChange(std::int64_t total)
{
    if (!_lastTotal) {
        _lastTotal = total;
        for (ArticleSession *session : sessions())
            session->rebaseOtherWords(total);
        ArticleSession *shown = sessionOpt();
        // A bound session's live figures win over the stored sum: with 2100 words in the editor
        // and 8000 elsewhere the total is 10100, even if the store said 10000.
        _bookWords = shown && shown->isBound() ? shown->editWords() + shown->otherWords() : total;
        emit bookWordsChanged(_bookWords);
        emit editWordsChanged(_editWords);
        return;
    }
    // The same sum read again (the contents after the book's figures): nothing changed in the store.
    if (total == *_lastTotal)
        return;
    _lastTotal = total;
    // Typing has often moved the total already. If it went from 10000 to 10050 and the store then
    // reports 10050, only _lastTotal has to follow.
    if (total == _bookWords)
        return;
    // Only the part the page does not know yet goes to the sessions: a stored 10300 against 10050
    // shown adds 250 to each one's count of other words.
    const std::int64_t delta = total - _bookWords;
    for (ArticleSession *session : sessions())
        session->addOtherWords(delta);
    _bookWords = total;
    emit bookWordsChanged(_bookWords);
    emit editWordsChanged(_editWords);
}

void WriterModel::setEditWords(std::int64_t words)
{
    _editWords = words;
    emit editWordsChanged(words);
}

void WriterModel::setWords(std::int64_t total, std::optional<std::int64_t> editWords)
{
    // Before a first stored total the sum rests on no known base, so it is neither kept nor told.
    // The session's own words are taken regardless.
    const bool totalMoved = _lastTotal && total != _bookWords;
    if (totalMoved)
        _bookWords = total;
    if (editWords)
        _editWords = *editWords;
    if (totalMoved)
        emit bookWordsChanged(_bookWords);
    if (editWords)
        emit editWordsChanged(*editWords);
}

void WriterModel::setIndicator(std::optional<IndicateStatus> status)
{
    // Setting the same status again emits nothing, so listeners hear only real changes.
    if (status == _indicator)
        return;
    _indicator = status;
    emit indicatorChanged(status);
}

void WriterModel::changeQuickInputs(QStringList phrases)
{
    _quickInputs = std::move(phrases);
    emit quickInputsChanged();
}

QCoro::Task<void> WriterModel::createQuickInput(QString phrase)
{
    QStringList phrases = _quickInputs;
    phrases.append(phrase);
    // The list changes before the store is asked, so a phrase added while this one is still being
    // stored builds on a list that contains it.
    changeQuickInputs(phrases);
    std::exception_ptr failure;
    try {
        auto storing = _books.modifyQuickInput(_param.bookId, phrases);
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        Toasts::showFail(errorText(failure));
}

QCoro::Task<void> WriterModel::showSaveError(QString reason, QString text)
{
    if (!confirm)
        co_return;
    auto asking = confirm(QStringLiteral("内容保存失败"),
        QStringLiteral(
            "当前编辑内容无法保存，为防止数据丢失，请务必备份当前编辑内容，再联系客服反馈问题。\n失败原因：")
            + reason,
        QStringLiteral("我已知晓"), QStringLiteral("复制内容"));
    // True is the copy button here, and the acknowledgement is the cancel side. No member is used
    // after the wait, so the model may go while the dialog is open.
    const bool copy = co_await std::move(asking);
    if (!copy)
        co_return;
    QGuiApplication::clipboard()->setText(text);
    Toasts::showInfo(QStringLiteral("内容复制成功"));
}

QCoro::Task<void> WriterModel::showCannotSync(ArticleSession *session, std::int64_t recordId, QString text)
{
    if (!confirm)
        co_return;
    QPointer<WriterModel> self(this);
    QPointer<ArticleSession> article(session);
    auto asking = confirm(
        QStringLiteral("内容无法同步"), text, QStringLiteral("导出备份"), QStringLiteral("我已知晓"));
    const bool acknowledged = co_await std::move(asking);
    // The buttons are the other way round from showSaveError: true acknowledges and false exports.
    // Clearing the flag needs only the record id and works after the page has gone, whereas the
    // export needs both the model and the session alive.
    if (acknowledged) {
        auto clearing = syncManager().removeStatusFlag(recordId);
        co_await std::move(clearing);
    } else if (self && article && self->exportArticle) {
        self->exportArticle(article);
    }
}

void WriterModel::onUploadStart(int kind)
{
    if (kind == 3)
        return;
    for (ArticleSession *session : sessions())
        session->onUploadStart();
}

void WriterModel::onSyncFail()
{
    // The notice's arguments were dropped by the listener, so every open session is told and not
    // just the one whose document failed.
    for (ArticleSession *session : sessions())
        session->onSyncFail();
}
