/*
 * Keeps the stored state of one open article and carries changes between the input area, the
 * record store and the writer page. An editor update goes through onArticleUpdate and saveArticle
 * to runSaves, which runs one saveTask at a time and merges what arrives meanwhile into one next
 * save. Notices from the sync manager lead to a reload, which replaces the state and offers text
 * that was not saved. After unbinding, releaseWhenIdle deletes the session once saves, follow-ups
 * and deferred values are done. Coroutines that touch the session after an await check a QPointer
 * first, since it can be deleted meanwhile.
 */
#include "module/write/session/article_session.h"

#include "module/editor/input_area_core.h"
#include "module/editor/session_editor.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/element/book_assistant.h"
#include "module/write/session/writer_model.h"
#include "module/write/sync/cleaning_helper.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

namespace {

constexpr auto syncedAfter = std::chrono::seconds(1);

// The change the record still has to upload: the value the engine reported with it, else its mask.
std::int64_t pendingChange(const DocumentClient &record)
{
    // A reported 0 counts as a value: with modifyChange 0 and change 3 nothing is pending.
    return record.modifyChange.value_or(record.change);
}

} // namespace

// A value the update lacks stays unset, which merge and dropUnchanged read as "not part of this
// save" rather than as empty or 0.
ArticleSave ArticleSave::of(const ArticleUpdate &update)
{
    ArticleSave save;
    save.title = update.title;
    save.content = update.content;
    if (update.words)
        save.words = *update.words;
    if (update.cursor)
        save.cursor = *update.cursor;
    save.force = update.force;
    return save;
}

// Newer values win field by field, and a field the newer save lacks keeps the older one: text "a"
// with 1 word, merged with a save of text "b" alone, gives "b" with 1 word. The two flags can only
// be switched on, so a force or history request queued earlier survives.
void ArticleSave::merge(const ArticleSave &newer)
{
    if (newer.title)
        title = newer.title;
    if (newer.content)
        content = newer.content;
    if (newer.words)
        words = newer.words;
    if (newer.cursor)
        cursor = newer.cursor;
    history = history || newer.history;
    force = force || newer.force;
}

ArticleSession::ArticleSession(WriterModel *model)
    : EditSession(model)
    , _model(model)
{ }

ArticleSession::~ArticleSession()
{
    stopWatch();
    // Deleted with saves still out (the program ends): whoever waits for them is let go, in a later
    // turn, when nothing of this session is left to touch.
    std::optional<Completer<std::exception_ptr>> saving = std::exchange(_saving, std::nullopt);
    std::optional<Completer<std::exception_ptr>> waiting = std::exchange(_waiting, std::nullopt);
    if (!saving && !waiting)
        return;
    CommonLog::logWarn(QStringLiteral("ArticleSession: 会话关闭时仍有保存未完成"));
    QObject *loop = QCoreApplication::instance();
    if (!loop)
        return;
    // The lambda captures the two completers and not the session, which is gone by the time the
    // event loop runs it. Waiters receive an exception, so they cannot take the closing for a
    // finished save.
    QMetaObject::invokeMethod(
        loop,
        [saving, waiting] {
            const std::exception_ptr closed
                = std::make_exception_ptr(AppException(QStringLiteral("编辑已关闭")));
            for (std::optional<Completer<std::exception_ptr>> completer : {saving, waiting})
                if (completer)
                    completer->complete(closed);
        },
        Qt::QueuedConnection);
}

void ArticleSession::updateIndicateStatus(IndicateStatus status)
{
    // The pending timer would turn syncSuccess into synced; once another status takes over it must
    // not fire.
    if (_syncedTimer && status != IndicateStatus::syncSuccess) {
        _model->scheduler().cancel(_syncedTimer);
        _syncedTimer = 0;
    }
    const bool changed = status != _indicateStatus;
    _indicateStatus = status;
    // The page is told even when the status is the same, while the signal goes out on a real
    // change only. A hidden session just remembers the status until onShowInputArea.
    if (_shown && _bound)
        _model->setIndicator(status);
    if (changed)
        emit indicateStatusChanged(status);
}

void ArticleSession::bindEditWords(std::int64_t words)
{
    _editWords = words;
    _storedWords = words;
    // The words of the rest of the book, kept so that a new total is one addition: with 1000 in
    // the book and 200 here it is 800, and 250 words typed later give 1050. The book's total must
    // already include these words when this is called.
    _otherWords = _model->bookWords() - words;
}

void ArticleSession::listenElementNames()
{
    // At most one listener is registered per binding; onUnBind removes it and clears the handle,
    // so a later binding can register again.
    if (_elementListener || !_bound)
        return;
    QPointer<ArticleSession> self(this);
    _elementListener = _model->assistant().addListener([self](BookAssistant &) {
        if (self)
            self->makingContent();
    });
}

void ArticleSession::makingContent()
{
    // The input area's text is preferred because it may be ahead of _content; without an input
    // area the stored text and cursor are cleaned instead.
    InputAreaCore *input = inputOpt();
    const QString text = input ? input->getSourceContent() : _content;
    const int cursor = input ? input->getInputCursor() : int(storedCursor());
    const std::optional<CleaningHelper::Result> cleaned
        = CleaningHelper::cleaningEContentCursor(text, cursor);
    if (!cleaned)
        return;
    _content = cleaned->text;
    takeCleanedCursor(cleaned->cursor);
    // A negative cursor is placed at the start of the input area, while takeCleanedCursor has
    // received the value as it came.
    if (input)
        input->replaceTextEditingValue(
            TextEditingValue(cleaned->text, TextSelection::collapsed(std::max(cleaned->cursor, 0))));
}

InputAreaCore *ArticleSession::inputOpt() const
{
    // Null for an unbound session, so callers need a path that works on the stored state. It is
    // looked up on each call instead of being kept, because the area can go away between two
    // awaits.
    return _bound ? _model->editor()->inputCoreOf(this) : nullptr;
}

void ArticleSession::onUploadStart()
{
    // Only waitSync moves on, so an upload that starts during an edit or after a failed save does
    // not cover that status.
    if (_indicateStatus == IndicateStatus::waitSync && !skipsUploadProgress())
        updateIndicateStatus(IndicateStatus::syncing);
}

void ArticleSession::onSyncFail()
{
    // A failure counts only for an upload this session showed as running; an edit made since then
    // has already moved the status on.
    if (_indicateStatus == IndicateStatus::syncing && !skipsUploadProgress())
        updateIndicateStatus(IndicateStatus::syncFailure);
}

void ArticleSession::applySyncChange(const DocumentClient &record)
{
    const std::optional<DocumentClient> held = documentClient();
    // Equal id and counter mean the same saved version with newer sync fields, so the record can
    // be swapped without reading the text. Another counter may stand for text this session has not
    // loaded, and taking it here would make onDocumentChange ignore the notice for it.
    if (held && held->id == record.id && held->changed == record.changed)
        _documentClient = record;
    const bool pending = pendingChange(record) != 0;
    if (_indicateStatus == IndicateStatus::syncing && !pending) {
        updateIndicateStatus(IndicateStatus::syncSuccess);
        _syncedTimer = _model->scheduler().schedule(syncedAfter, this, [this] {
            // The timer has fired, so its id is cleared first; otherwise updateIndicateStatus
            // would take it for the current one.
            _syncedTimer = 0;
            if (_indicateStatus == IndicateStatus::syncSuccess)
                updateIndicateStatus(IndicateStatus::synced);
        });
    } else if (_indicateStatus == IndicateStatus::synced && pending) {
        updateIndicateStatus(IndicateStatus::waitSync);
    }
}

InitData ArticleSession::makeInitData()
{
    InitData data;
    data.title = _title;
    data.content = _content;
    data.words = int(_wordCount);
    return data;
}

void ArticleSession::onShowInputArea()
{
    _shown = true;
    // Changes made while hidden were kept in members, so both values are handed to the page again.
    _model->setEditWords(_editWords);
    _model->setIndicator(_indicateStatus);
}

void ArticleSession::onHideInputArea()
{
    _shown = false;
}

void ArticleSession::onEditWordsChange(int words)
{
    _editWords = words;
    if (!_bound)
        return;
    // A bound session that is hidden still moves the book's total, but passes no article count,
    // since the count on show belongs to another article.
    _model->setWords(words + _otherWords, _shown ? std::optional<std::int64_t>(words) : std::nullopt);
}

void ArticleSession::onTitleChanging(const QString &, bool changed)
{
    if (changed)
        updateIndicateStatus(IndicateStatus::waitSave);
}

void ArticleSession::chapterChanging()
{
    updateIndicateStatus(IndicateStatus::waitSave);
}

QCoro::Task<void> ArticleSession::onArticleUpdate(ArticleUpdate update)
{
    QPointer<ArticleSession> self(this);
    ArticleSave save = ArticleSave::of(update);
    // The author is still typing: the deferred values wait for the pause.
    if (_deferred)
        restartDeferIdle();
    std::exception_ptr failure;
    // A failed save ends here as a status and a log line and is not thrown on to the editor. The
    // status moves to waitSync only when the save carrying this update has ended, which may be a
    // merged one.
    try {
        auto saving = saveArticle(std::move(save));
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        updateIndicateStatus(IndicateStatus::saveFailure);
        CommonLog::logError(texts().saveLog + WriterModel::errorText(failure));
    } else {
        updateIndicateStatus(IndicateStatus::waitSync);
    }
}

QCoro::Task<void> ArticleSession::saveArticle(ArticleSave save)
{
    // Copies of a completer share one state, which lets several callers wait on the same save. If
    // B and C arrive while A is being saved, they merge into one queued save and both wait on
    // _waiting: three calls, two runs of saveTask, and a failure of the second reaches B and C
    // alike.
    Completer<std::exception_ptr> done;
    if (!_saving) {
        // Set before runSaves is called, because the task starts running at once: the loop
        // completes this object, and a save requested from within it has to find it and queue.
        _saving = done;
        detachLogged(runSaves(std::move(save)), QStringLiteral("ArticleSession.runSaves"));
    } else {
        if (_queued)
            _queued->merge(save);
        else
            _queued = std::move(save);
        // Every caller queued here completes when the save that carries its values has ended.
        if (!_waiting)
            _waiting = done;
        done = *_waiting;
    }
    // The wait is on a local copy and no member is used afterwards, so the session may be deleted
    // in the meantime.
    const std::exception_ptr failure = co_await done;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> ArticleSession::runSaves(ArticleSave save)
{
    // When the session is deleted during a save, its destructor takes both completers and
    // completes them, so the loop then returns without doing so itself.
    QPointer<ArticleSession> self(this);
    for (;;) {
        std::exception_ptr failure;
        try {
            auto saving = saveTask(save);
            co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
        // The page went away with the session: nobody is left to hear the outcome.
        if (!self)
            co_return;
        // A failure is handled and passed to its waiters, but does not end the loop: a queued save
        // still gets its turn.
        if (failure)
            onSaveFailed(failure, save);
        // The queue moves on before the waiters resume, so a save they start queues behind the next.
        Completer<std::exception_ptr> ended = *_saving;
        std::optional<ArticleSave> next;
        if (_waiting) {
            // The queued callers' completer becomes the running one, so the next round answers
            // them, and new callers find _waiting empty and start a new queue.
            _saving = std::move(_waiting);
            _waiting.reset();
            next = std::move(_queued);
            _queued.reset();
        } else {
            _saving.reset();
        }
        ended.complete(failure);
        if (!next) {
            releaseWhenIdle();
            co_return;
        }
        save = std::move(*next);
    }
}

void ArticleSession::onSaveFailed(const std::exception_ptr &failure, const ArticleSave &save)
{
    const QString error = WriterModel::errorText(failure);
    CommonLog::logError(QStringLiteral("_saveStick:") + error);
    // A save of the title or cursor alone carries no text, so the last stored text is shown
    // instead.
    const QString text = save.content.value_or(_content);
    // The case is recognised by the beginning of the message, so this text has to stay the same as
    // the one thrown for outdated data.
    if (error.startsWith(QStringLiteral("文档数据已过期"))) {
        // Another device saved first: its text is loaded, and what this save carried stays on offer.
        detachLogged(reloadLogged(std::nullopt, text), QStringLiteral("ArticleSession.reload"));
        return;
    }
    // A history version stored alone carried none of the author's words: its follow-up logs it.
    if (!save.hasValues())
        return;
    detachLogged(_model->showSaveError(error, text), QStringLiteral("ArticleSession.showSaveError"));
}

QCoro::Task<void> ArticleSession::reloadLogged(std::optional<DocumentClient> injectDoc, QString unsaved)
{
    QPointer<ArticleSession> self(this);
    auto reloading = reload(std::move(injectDoc));
    co_await std::move(reloading);
    // Without an input area the reload cannot see the text; the failed save's is offered instead.
    if (self && !inputOpt() && !unsaved.isEmpty() && unsaved != _content)
        offerUnsaved(unsaved);
}

QString ArticleSession::unsavedText() const
{
    // Empty stands for three cases: no input area, no difference from the stored text, or an input
    // area the author has emptied. Callers offer nothing in any of them.
    InputAreaCore *input = inputOpt();
    if (!input || input->getSourceContent() == _content)
        return {};
    return input->getSourceContent();
}

void ArticleSession::offerUnsaved(const QString &unsaved)
{
    detachLogged(
        _model->showSaveError(
            QStringLiteral("其它设备已修改此内容，已载入最新保存的内容，当前编辑的内容尚未保存"), unsaved),
        QStringLiteral("ArticleSession.offerUnsaved"));
}

void ArticleSession::startWatch()
{
    // A second call while watching does nothing, so startWatch can be repeated. The callbacks hold
    // a QPointer, so a late notice finds null instead of a deleted session.
    if (_unwatch || !_bound)
        return;
    QPointer<ArticleSession> self(this);
    _unwatch = syncManager().watchTargetDocStatus(
        [self]() -> std::optional<DocumentClient> {
            if (!self)
                return std::nullopt;
            return self->documentClient();
        },
        [self](const DocumentClient &record, bool local) {
            if (self)
                self->onDocumentChange(record, local);
        },
        [self] {
            if (self)
                detachLogged(self->reload(), QStringLiteral("ArticleSession.reload"));
        },
        [self](const DocumentClient &record) {
            if (self)
                self->applySyncChange(record);
        });
}

void ArticleSession::onDocumentChange(const DocumentClient &record, bool local)
{
    // Notices of this session's own saves: the save answers the record it made, and a notice of an
    // earlier counter is older than what the session holds.
    if (_saving)
        return;
    const std::optional<DocumentClient> held = documentClient();
    // With counter 5 held, a record with 4 or 5 is ignored and one with 6 is loaded. Without a
    // held record there is nothing to compare, and the notice leads to a reload.
    if (held && record.changed <= held->changed)
        return;
    detachLogged(reloadAfter(record, !local), QStringLiteral("ArticleSession.reload"));
}

void ArticleSession::stopWatch()
{
    if (_unwatch) {
        _unwatch->unwatch();
        _unwatch.reset();
    }
}

void ArticleSession::articleVanished(const QString &title, bool elsewhere)
{
    QString unsaved;
    // The text is read before the model hears that the article is gone, because an unbound session
    // no longer has an input area to ask.
    if (InputAreaCore *input = inputOpt()) {
        if (input->getSourceContent() != _content)
            unsaved = input->getSourceContent();
    }
    // The pointer is copied so that the rest of the method needs no member of the session after
    // onArticleNotFound.
    WriterModel *model = _model;
    model->onArticleNotFound(this);
    const QString gone = elsewhere ? QStringLiteral("“%1”已在其它设备删除或移入回收站").arg(title)
                                   : QStringLiteral("“%1”已删除或移入回收站").arg(title);
    // Unsaved text comes first, whoever deleted the article. Without any, only a deletion on
    // another device is announced.
    if (!unsaved.isEmpty()) {
        detachLogged(model->showSaveError(gone, unsaved), QStringLiteral("ArticleSession.articleVanished"));
    } else if (elsewhere && model->prompt) {
        model->prompt(QStringLiteral("内容已删除"), gone);
    }
}

void ArticleSession::checkRecord(const DocumentClient &record)
{
    if (record.status & statusPatchFailed)
        detachLogged(_model->showCannotSync(this, record.id, texts().cannotSync),
            QStringLiteral("ArticleSession.showCannotSync"));
    applySyncChange(record);
}

QCoro::Task<void> ArticleSession::reload(std::optional<DocumentClient> injectDoc)
{
    // Passing false means a missing article is reported without blaming another device.
    return reloadAfter(std::move(injectDoc), false);
}

QCoro::Task<void> ArticleSession::reloadAfter(std::optional<DocumentClient> injectDoc, bool elsewhere)
{
    const std::int64_t id = articleId();
    // Without a positive id there is no stored record to read, and the article must not be
    // reported as deleted.
    if (id <= 0)
        co_return;
    QPointer<ArticleSession> self(this);
    auto reading = recordOf(id, std::move(injectDoc));
    const std::optional<DocumentClient> record = co_await std::move(reading);
    if (!self)
        co_return;
    // Read after the await, to include what was typed during it, and before readStored, since the
    // comparison needs the _content the author started from.
    const QString unsaved = unsavedText();
    if (!record || !readStored(*record)) {
        if (_bound)
            articleVanished(_title.isEmpty() ? texts().untitled : _title, elsewhere);
        co_return;
    }
    initData = makeInitData();
    checkRecord(*record);
    // This overwrites what the input area shows, which is why the unsaved text was set aside
    // above.
    if (InputAreaCore *input = inputOpt())
        input->setupContent(_title, _content, int(storedCursor()), false, false);
    // Compared again with the text just loaded: if the author had typed "b" over "a" and the
    // record now holds "b" too, nothing is lost and no offer is made.
    if (!unsaved.isEmpty() && unsaved != _content)
        offerUnsaved(unsaved);
}

// Compares with the last stored state and unsets what is equal, so that only real changes remain.
// The force and history flags are left alone, as they are requests and not values.
void ArticleSession::dropUnchanged(ArticleSave &save) const
{
    if (save.title && *save.title == _title)
        save.title.reset();
    if (save.content && *save.content == _content)
        save.content.reset();
    if (save.words && *save.words == _wordCount)
        save.words.reset();
    if (save.cursor && *save.cursor == storedCursor())
        save.cursor.reset();
}

void ArticleSession::takeSaved(const DocumentClient &record, const ArticleSave &save, std::int64_t now)
{
    // Taken even when the save carried no values: onDocumentChange compares counters with this
    // record, and an older one would let the session's own save trigger a reload.
    _documentClient = record;
    if (save.title)
        _title = *save.title;
    if (save.content)
        _content = *save.content;
    if (save.words)
        _wordCount = *save.words;
    if (save.hasValues())
        _updatedAt = now;
}

void ArticleSession::takeCreated(const DocumentClient &record, const QString &title, const QString &content,
    std::int64_t words, std::int64_t now)
{
    _documentClient = record;
    _title = title;
    _content = content;
    _wordCount = words;
    _createdAt = now;
    _updatedAt = now;
    // Subtracts the words from the model's book total, which therefore has to count the new
    // article already.
    bindEditWords(words);
}

QCoro::Task<std::optional<DocumentClient>> ArticleSession::recordOf(
    std::int64_t id, std::optional<DocumentClient> injectDoc)
{
    // A record that came with the notice saves a query. Otherwise an empty answer is passed on,
    // and reloadAfter treats it as a vanished article.
    if (injectDoc)
        co_return injectDoc;
    auto asking = syncManager().getDocumentClient(id);
    std::optional<DocumentClient> record = co_await std::move(asking);
    co_return record;
}

namespace {

// Shares ownership of the unit and knows nothing of the session, so a draft under way is finished
// even if the session goes. A failure is logged in any case and shown only while the model still
// exists.
QCoro::Task<void> writeDraft(
    std::shared_ptr<const StoreUnit> unit, QString content, QPointer<WriterModel> model, QString failureText)
{
    QString failure;
    try {
        auto storing = unit->store(std::move(content));
        co_await std::move(storing);
    } catch (...) {
        failure = WriterModel::errorText(std::current_exception());
    }
    if (failure.isEmpty())
        co_return;
    CommonLog::logError(QStringLiteral("书籍存稿:") + failure);
    if (model && model->prompt)
        model->prompt(QStringLiteral("书籍存稿"), failureText + failure);
}

} // namespace

void ArticleSession::onArticleChange(const QString &title, const QString &content)
{
    std::shared_ptr<const StoreUnit> unit = draftUnit(title);
    // No unit means no draft for this title. Empty content is not stored either, so clearing the
    // input area does not replace the last draft with nothing.
    if (!unit || content.isEmpty())
        return;
    detachLogged(writeDraft(std::move(unit), content, QPointer<WriterModel>(_model), texts().draftFailure),
        QStringLiteral("ArticleSession.storeDraft"));
}

void ArticleSession::onUnBind()
{
    if (!_bound)
        return;
    // Cleared first: from here inputOpt answers null and status or word changes stay inside the
    // session, though saves still run.
    _bound = false;
    _shown = false;
    tabKey = 0;
    inputKey = 0;
    floatKey = 0;
    stopWatch();
    if (_elementListener) {
        _model->assistant().delListener(*_elementListener);
        _elementListener.reset();
    }
    // An update the editor flushes as its area goes still reaches this session and is saved.
    QPointer<ArticleSession> self(this);
    _model->scheduler().schedule(std::chrono::milliseconds(0), this, [self] {
        if (self)
            self->releaseWhenIdle();
    });
}

// Called whenever something that held the session back may have ended: after the last save, after
// the follow-ups and after unbinding. Deferred values start one more save, whose loop calls here
// again with _deferred empty, and then the session is deleted. deleteLater is needed because the
// caller may be one of the session's own methods.
void ArticleSession::releaseWhenIdle()
{
    if (_bound || _saving || _followUpsRunning)
        return;
    // The session goes once what it deferred is stored too.
    if (_deferred)
        storeDeferred();
    else
        deleteLater();
}

void ArticleSession::deferSave(ArticleSave save, QString logPrefix)
{
    if (_deferred)
        _deferred->merge(save);
    else
        _deferred = std::move(save);
    // Merged values share one log prefix, that of the latest call.
    _deferredLogPrefix = std::move(logPrefix);
    restartDeferIdle();
    // The idle timer starts over with each deferral and each editor update, so steady typing could
    // push it back without end. This second timer is started once and not moved, which limits the
    // wait to deferCarry.
    if (!_deferCarryTimer)
        _deferCarryTimer = _model->scheduler().schedule(deferCarry, this, [this] {
            _deferCarryTimer = 0;
            storeDeferred();
        });
}

void ArticleSession::restartDeferIdle()
{
    Scheduler &scheduler = _model->scheduler();
    // The previous timer goes first, so at most one idle timer is pending.
    scheduler.cancel(_deferIdleTimer);
    _deferIdleTimer = scheduler.schedule(deferIdle, this, [this] { storeDeferred(); });
}

// Hands the values over once: a second caller gets nullopt. Both timers go with them, so neither
// fires for values already taken, and the next deferSave starts both afresh.
std::optional<ArticleSave> ArticleSession::takeDeferred()
{
    Scheduler &scheduler = _model->scheduler();
    scheduler.cancel(_deferIdleTimer);
    scheduler.cancel(_deferCarryTimer);
    _deferIdleTimer = 0;
    _deferCarryTimer = 0;
    return std::exchange(_deferred, std::nullopt);
}

namespace {

// Owns the task until it ends and turns its exception into a log line, so whoever awaits the
// result, such as waitSaves, carries on after a failure.
QCoro::Task<void> logFailure(QCoro::Task<void> task, QString logPrefix)
{
    try {
        co_await std::move(task);
    } catch (...) {
        CommonLog::logError(logPrefix + WriterModel::errorText(std::current_exception()));
    }
}

} // namespace

QCoro::Task<void> ArticleSession::storingDeferred()
{
    // This is no coroutine itself: the values are taken and saveArticle is called before it
    // returns, so the save is already running or queued when the caller gets the task.
    std::optional<ArticleSave> save = takeDeferred();
    if (!save)
        return []() -> QCoro::Task<void> { co_return; }();
    return logFailure(saveArticle(std::move(*save)), _deferredLogPrefix);
}

void ArticleSession::storeDeferred()
{
    detachLogged(storingDeferred(), QStringLiteral("ArticleSession.storeDeferred"));
}

void ArticleSession::queueFollowUp(std::function<QCoro::Task<void>()> job, QString logPrefix)
{
    _followUps.append(FollowUp {std::move(job), std::move(logPrefix)});
    if (_followUpsRunning)
        return;
    // Set before runFollowUps, which copies it at its start. While it is set, further jobs are
    // only appended and the running loop picks them up in order.
    _followUpsRunning = Completer<bool>();
    detachLogged(runFollowUps(), QStringLiteral("ArticleSession.runFollowUps"));
}

QCoro::Task<void> ArticleSession::runFollowUps()
{
    QPointer<ArticleSession> self(this);
    // A local copy, because the member is gone if a job's await outlives the session.
    Completer<bool> ended = *_followUpsRunning;
    while (!_followUps.isEmpty()) {
        // Taken off the list before it runs, so a job may queue another one behind those already
        // waiting.
        const FollowUp next = _followUps.takeFirst();
        QString failure;
        try {
            auto running = next.job();
            co_await std::move(running);
        } catch (...) {
            failure = WriterModel::errorText(std::current_exception());
        }
        // One failed job is logged under its own prefix and the next still runs.
        if (!failure.isEmpty())
            CommonLog::logError(next.logPrefix + failure);
        if (!self) {
            // Deleted with the page: whoever waits is let go.
            ended.complete(true);
            co_return;
        }
    }
    // Reset before the waiters are let go, so a job they queue starts a new run instead of joining
    // one that has ended. Resumed code may also delete the session, hence the fresh check of self
    // below.
    _followUpsRunning.reset();
    ended.complete(true);
    if (self)
        releaseWhenIdle();
}

QCoro::Task<void> ArticleSession::waitSaves()
{
    QPointer<ArticleSession> self(this);
    // A queued save ends after the running one, so waiting for the queue covers both. The outcome
    // is ignored, as runSaves has already dealt with a failure.
    if (_waiting) {
        const Completer<std::exception_ptr> queued = *_waiting;
        co_await queued;
    } else if (_saving) {
        const Completer<std::exception_ptr> running = *_saving;
        co_await running;
    }
    // The saves just ended queued their follow-ups; these may defer values, stored now.
    if (self && _followUpsRunning) {
        const Completer<bool> following = *_followUpsRunning;
        co_await following;
    }
    // Checked last, because both saves and follow-ups can leave deferred values behind. Storing
    // them now spares the wait for the timers.
    if (self && _deferred) {
        auto storing = storingDeferred();
        co_await std::move(storing);
    }
}
