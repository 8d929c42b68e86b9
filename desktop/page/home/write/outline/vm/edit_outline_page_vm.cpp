/*
 * Keeps the title, text and type of one outline in step with its stored document. Typing starts a
 * throttle, whose callback runs save(); saves queue on one mutex and store only the fields they
 * carry. load() reads the stored row, but puts itself off while typing or a save is outstanding,
 * and afterSave() then starts it again. The outline record and the mutex are shared pointers, so
 * that a save can finish after the view model is gone.
 */
#include "desktop/page/home/write/outline/vm/edit_outline_page_vm.h"

#include "data/api/api_cancel_token.h"
#include "data/api/async_mutex.h"
#include "module/book/outline_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/novel/writes.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

const QString untitled = QStringLiteral("未命名大纲");
// afterSave() recognises a refused stale save by this beginning of the error text, so it must
// match the message word for word.
const QString staleRecord = QStringLiteral("文档数据已过期");

} // namespace

EditOutlinePageVm::EditOutlinePageVm(EditOutlinePageData data, OutlineManager &outlines, Scheduler &scheduler,
    const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _outlineManager(outlines)
    , _clock(clock ? clock : AppClock::system())
    , _outline(std::make_shared<Outline>())
    , _lock(std::make_shared<AsyncMutex>())
    , _title(QChar(0x3000))
    , _content(QChar(0x3000))
    , _throttleTitle(
          throttleDelay,
          [this](qint64, bool) {
              // Reads _title when the throttle fires, so several keystrokes in between end in one
              // save of the latest text.
              return save({_title, std::nullopt, std::nullopt});
          },
          scheduler)
    , _throttleContent(
          throttleDelay,
          [this](qint64, bool) {
              return save({std::nullopt, _content, std::nullopt});
          },
          scheduler)
{
    _outline->bookId = data.bookId;
    _outline->outlineId = data.outlineId;
    _outline->type = data.type;
}

EditOutlinePageVm::~EditOutlinePageVm() = default;

QString EditOutlinePageVm::typeLabel(std::int64_t type)
{
    // Types 1 to 3 have their own names; 0, 4 and the not yet known -1 all get the general label.
    return type >= 1 && type <= 3 ? OutlineVo::typeName(type) : QStringLiteral("其它大纲");
}

void EditOutlinePageVm::initState()
{
    BaseViewModel::initState();
    QPointer<EditOutlinePageVm> self(this);
    // Held weakly, so the watcher does not keep the record alive; once it is gone, or before
    // anything is stored, the watcher gets no document.
    std::weak_ptr<Outline> outline = _outline;
    _unwatch = syncManager().watchTargetDocChange(
        [outline]() -> std::optional<DocumentClient> {
            const std::shared_ptr<Outline> kept = outline.lock();
            return kept ? kept->client : std::nullopt;
        },
        [self] {
            if (self)
                self->refresh();
        });
}

void EditOutlinePageVm::ready()
{
    refresh();
}

void EditOutlinePageVm::refresh()
{
    if (!_disposed)
        detachLogged(load(), QStringLiteral("EditOutlinePageVm.refresh"));
}

QCoro::Task<> EditOutlinePageVm::load()
{
    // With two loads under way the first holds 1 and the second 2; when the first wakes it sees 1
    // != 2 and gives up, so an older answer cannot overwrite a newer one.
    const int generation = ++_loadGeneration;
    QPointer<EditOutlinePageVm> self(this);
    // A reload in the middle of a save would put older stored text over newer typing: it waits.
    if (_outline->saving > 0 || _throttleTitle.hasPendingInput() || _throttleContent.hasPendingInput()) {
        _reloadAfterSave = true;
        co_return;
    }
    const std::int64_t id = _outline->outlineId;
    // A new outline has no row to read: the editor starts with empty fields.
    if (id == 0) {
        _title.clear();
        _content.clear();
        emit loaded();
        co_return;
    }
    auto asking = syncManager().getDocumentClient(id);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!self || self->_disposed || generation != self->_loadGeneration)
        co_return;
    // Checked again because a save may have begun during the wait, and the row would then be older
    // than what is being saved.
    if (self->_outline->saving > 0) {
        self->_reloadAfterSave = true;
        co_return;
    }
    const std::optional<BookOutlinePo> row = self->_outlineManager.getBookOutlinePo(id);
    // The outline was deleted, here or elsewhere, so there is nothing left to edit and the page
    // closes.
    if (!row || !record) {
        self->back();
        co_return;
    }
    self->_outline->client = *record;
    self->_outline->bookId = row->bookId;
    // Noted before the type is overwritten; the signal waits until the unsaved values are merged,
    // so it is sent once with the final type.
    bool retyped = self->_outline->type != row->type;
    self->_outline->type = row->type;
    self->_title = row->title;
    self->_content = row->content;
    // The typing refused as stale goes over the newer record, so that it is not lost.
    std::optional<Save> unsaved = std::exchange(self->_unsaved, std::nullopt);
    if (unsaved) {
        if (unsaved->title)
            self->_title = *unsaved->title;
        if (unsaved->content)
            self->_content = *unsaved->content;
        if (unsaved->type) {
            retyped = retyped || self->_outline->type != *unsaved->type;
            self->_outline->type = *unsaved->type;
        }
        // Marks the second attempt: if this is refused as stale too, afterSave() reports it
        // instead of loading and saving in a circle.
        unsaved->again = true;
    }
    if (retyped)
        emit self->typeChanged();
    emit self->loaded();
    if (unsaved)
        detachLogged(self->save(std::move(*unsaved)), QStringLiteral("EditOutlinePageVm.saveAgain"));
}

void EditOutlinePageVm::onTitleChange(const QString &title)
{
    _title = title;
    _throttleTitle.input();
}

void EditOutlinePageVm::onContentChange(const QString &content)
{
    _content = content;
    _throttleContent.input();
}

// A type choice is saved at once, without a throttle. An outline without a stored record only
// remembers it, and the save that creates the row passes it on.
void EditOutlinePageVm::onTypeChange(std::int64_t type)
{
    _outline->type = type;
    emit typeChanged();
    if (_outline->client)
        detachLogged(
            save({std::nullopt, std::nullopt, type}), QStringLiteral("EditOutlinePageVm.onTypeChange"));
}

QCoro::Task<> EditOutlinePageVm::deleteOutline()
{
    const std::int64_t id = _outline->outlineId;
    if (id <= 0)
        co_return;
    QPointer<EditOutlinePageVm> self(this);
    std::shared_ptr<Outline> outline = _outline;
    auto deleting = catchError([this, id]() -> QCoro::Task<> {
        auto removing = _outlineManager.deleteOutline(id);
        co_await std::move(removing);
    });
    co_await std::move(deleting);
    if (!self)
        co_return;
    // A row that is still there means the deletion did not take place, so the editor stays open
    // and usable.
    if (!outline->client || self->_outlineManager.getBookOutlinePo(id))
        co_return;
    // Typing still on its way has nothing left to save into.
    outline->deleted = true;
    // Finds the row missing and closes the page. If typing is still pending, load() waits, and the
    // afterSave() of that emptied save runs it again.
    self->refresh();
}

// What is needed after the first wait is copied into locals here, because the view model may be
// destroyed while the save is queued or running.
QCoro::Task<> EditOutlinePageVm::save(Save values)
{
    QPointer<EditOutlinePageVm> self(this);
    std::shared_ptr<Outline> outline = _outline;
    std::shared_ptr<AsyncMutex> lock = _lock;
    OutlineManager &outlines = _outlineManager;
    const AppClock *clock = _clock;
    // Raised before the first wait, so that load() already holds back while this save is only
    // queuing for the lock.
    ++outline->saving;
    // The values are moved into saveLocked(), but afterSave() needs them again when the save is
    // refused.
    const Save asked = values;
    std::exception_ptr failure;
    {
        ApiCancelToken timeout;
        // The token is the timer's context object, so a timer still running when the token goes
        // out of scope never calls into it.
        QTimer::singleShot(lockWait, &timeout, [&timeout] { timeout.cancel(); });
        auto locking = lock->lock(&timeout);
        const bool locked = co_await std::move(locking);
        try {
            // Thrown inside the try block, so a timeout takes the same path as a failed save and
            // nothing is written without the lock.
            if (!locked)
                throw AppException(QStringLiteral("等待上一次保存超过%1秒").arg(lockWait.count()));
            AsyncMutexGuard guard(*lock);
            auto saving = saveLocked(outline, outlines, clock, std::move(values));
            co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Reached on success and failure alike, since the exception was kept aside; a count left too
    // high would block reloading for good.
    --outline->saving;
    if (self) {
        self->afterSave(failure, asked);
    } else if (failure) {
        // The page is gone: its last typing could not be stored.
        CommonLog::logError(QStringLiteral("大纲保存失败（页面已关闭）: ") + errorText(failure));
        Toasts::showFail(QStringLiteral("大纲保存失败：") + errorText(failure));
    }
}

// Works on its arguments alone and uses no member of the view model, as that may be gone by now.
// The caller must hold the lock.
QCoro::Task<> EditOutlinePageVm::saveLocked(
    std::shared_ptr<Outline> outline, OutlineManager &outlines, const AppClock *clock, Save values)
{
    if (outline->deleted)
        co_return;
    // Counted only when the text is part of this save; a change of title or type passes no word
    // count.
    const std::optional<std::int64_t> words
        = values.content ? std::optional<std::int64_t>(Writes::wordCount(*values.content)) : std::nullopt;
    if (outline->outlineId != 0) {
        // The outline has an id but load() has not yet brought its record, so there is nothing to
        // base the change on.
        if (!outline->client)
            throw AppException(QStringLiteral("大纲不存在"));
        OutlineManager::OutlineEdit edit;
        edit.type = values.type;
        edit.title = values.title;
        edit.content = values.content;
        edit.wordCount = words;
        edit.updatedAt = clock->nowMs();
        auto modifying = outlines.modifyOutline(*outline->client, false, std::move(edit));
        const DocumentSpecialClient record = co_await std::move(modifying);
        // The next save is based on this new record; with the old one it would be working from an
        // outdated version.
        outline->client = DocumentClient(record);
        co_return;
    }
    // Text typed before any title creates the row under the placeholder title; a later title save
    // replaces it.
    const QString title = values.title && !values.title->isEmpty() ? *values.title : untitled;
    // An unknown type of -1 is stored as 0.
    auto creating = outlines.createNewOutline(outline->bookId, qMax<std::int64_t>(0, outline->type), title,
        values.content.value_or(QString()), words.value_or(0));
    const DocumentSpecialClient record = co_await std::move(creating);
    outline->client = DocumentClient(record);
    // Set while the lock is held. If title and text of a new outline are saved together, the first
    // save creates the row and the second, once it gets the lock, finds the id and changes that
    // row instead of creating another.
    outline->outlineId = record.id;
}

void EditOutlinePageVm::afterSave(const std::exception_ptr &failure, const Save &values)
{
    if (failure) {
        const QString reason = errorText(failure);
        CommonLog::logError(QStringLiteral("大纲保存失败: ") + reason);
        if (reason.startsWith(staleRecord) && !values.again) {
            // Another device saved first: the newer record is read and the refused values are
            // saved over it once more.
            Save unsaved = _unsaved.value_or(Save {});
            // Merged field by field: if a title was refused first and a text after it, both are
            // kept, and a newer value replaces an older one of the same field.
            if (values.title)
                unsaved.title = values.title;
            if (values.content)
                unsaved.content = values.content;
            if (values.type)
                unsaved.type = values.type;
            _unsaved = unsaved;
            // Should another save still be running, load() puts itself off and that save's
            // afterSave() starts it again.
            refresh();
            return;
        }
        emit saveFailed(reason);
    }
    // Only the last outstanding save makes up for the postponed reload; an earlier one would still
    // find newer typing on its way.
    if (_reloadAfterSave && _outline->saving == 0 && !_throttleTitle.hasPendingInput()
        && !_throttleContent.hasPendingInput()) {
        // Cleared first, because the load started next may set it again.
        _reloadAfterSave = false;
        refresh();
    }
}

void EditOutlinePageVm::dispose()
{
    // Set first, so that nothing below can start another load; the last saves do not depend on it.
    _disposed = true;
    _unwatch.unwatch();
    // Ending the throttles delivers the typing they still hold as a last save.
    detachLogged(_throttleTitle.destroy(), QStringLiteral("EditOutlinePageVm.dispose title"));
    detachLogged(_throttleContent.destroy(), QStringLiteral("EditOutlinePageVm.dispose content"));
    BaseViewModel::dispose();
}
