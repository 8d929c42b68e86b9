/*
 * Runs sync sessions for one account at a time and holds the state they share: the operate
 * context, the pending commit mark, the compaction flag and the last failure. A session enters
 * through sync, passes the guards in runInSync, and loops in syncStick over the injected session
 * steps. Packages go through applyDatFile, and what happens on the way reaches the listener
 * through forward. setup must come before anything that touches the repository. Because an account
 * switch can happen during any co_await, cached account state is written back only when
 * _userGeneration is unchanged.
 */
#include "module/sync/doc_sync_client.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_folder.h"
#include "module/sync/dat_file_applier.h"
#include "module/sync/document_size_recount.h"
#include "module/sync/snapshot/doc_snapshot.h"
#include "module/sync/sync_cloud_handler.h"
#include "module/sync/sync_session_steps.h"
#include "tool/event/scheduler.h"
#include "util/allocator_settings.h"
#include "util/app_exception.h"
#include "util/service_error.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

// A run-guard refusal: raised to the caller, no event, no state change.
[[noreturn]] void refuse(const QString &text)
{
    throw AppException(text);
}

} // namespace

QString DocSyncClient::errorText(std::exception_ptr error)
{
    // The error is thrown again so that the catch clauses can sort it by type. It must not be
    // null: rethrowing a null exception_ptr is undefined behaviour.
    try {
        std::rethrow_exception(error);
    } catch (const AppException &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// _timers is the context object handed to the scheduler with timed callbacks. _alive carries no
// data: a weak_ptr to it tells a coroutine nobody awaits whether this client still exists.
DocSyncClient::DocSyncClient()
    : _manager(*this)
    , _timers(std::make_unique<QObject>())
    , _alive(std::make_shared<int>(0))
{
    // The lambda reads the member at each call, so a later change of _allowOverwrite takes effect
    // without registering it again.
    _resourceManager.setAllowOverwrite([this] { return _allowOverwrite; });
}

DocSyncClient::~DocSyncClient() = default;

void DocSyncClient::setup(
    std::int64_t userId, const QString &deviceId, std::shared_ptr<DocumentRepositoryHolder> repository)
{
    // Setup works once. Both checks come before the assignment, so a refused call leaves the
    // client as it was.
    if (_repository)
        throw AppException(QStringLiteral("同步引擎已设置"));
    if (!repository)
        throw AppException(QStringLiteral("同步引擎缺少存储"));
    _repository = std::move(repository);
    setUser(userId, deviceId);
}

void DocSyncClient::setUser(std::int64_t userId, std::optional<QString> deviceId)
{
    // Without a device id the one in the current context is kept, so switching the account does
    // not change the device.
    _context = obtainOperateContext(userId, deviceId.value_or(_context.deviceId));
    _resourceManager.build(userId);
    // Everything read for the previous account becomes stale here: coroutines compare their saved
    // generation with this one after a wait. The empty _pendingMark means "not read yet", which
    // differs from 0, "no commit pending".
    ++_userGeneration;
    _pendingMark.reset();
    _pendingMarkStored = true;
    // User 0 means nobody is signed in: runInSync refuses from here on and a running syncStick
    // starts no further step. No compaction flag is read for it.
    if (userId == 0) {
        _shutdown = true;
        return;
    }
    _shutdown = false;
    _lastSyncException = nullptr;
    if (!_repository)
        return;
    // The stored compaction flag arrives later; it is dropped when the user changed meanwhile.
    const std::uint64_t generation = _userGeneration;
    // The lambda captures nothing on purpose: the closure is gone after this statement while the
    // coroutine may still be suspended, whereas parameters are copied into its frame. Nobody
    // awaits it, so failures end inside it and leave _needCompress alone.
    [](DocSyncClient *client, std::weak_ptr<int> alive, std::uint64_t generation,
        std::shared_ptr<DocumentRepositoryHolder> repository, OperateContext context) -> QCoro::Task<> {
        bool compress = false;
        try {
            auto reading = repository->getCompress(context);
            compress = co_await std::move(reading);
        } catch (...) {
            co_return;
        }
        // The order of the two tests matters: client may be dereferenced only once alive shows
        // that it still exists.
        if (!alive.expired() && client->_userGeneration == generation)
            client->_needCompress = compress;
    }(this, _alive, generation, _repository, _context);
}

DocumentRepositoryHolder &DocSyncClient::repository() const
{
    // Once setup has succeeded the reference stays valid as long as the client, because a second
    // setup is refused.
    if (!_repository)
        throw AppException(QStringLiteral("同步引擎尚未设置"));
    return *_repository;
}

void DocSyncClient::setCloudHandler(std::shared_ptr<SyncCloudHandler> handler)
{
    if (_cloudHandler)
        throw AppException(QStringLiteral("同步驱动已设置"));
    _cloudHandler = std::move(handler);
}

void DocSyncClient::setEvent(std::shared_ptr<DocumentEvent> event)
{
    if (_event)
        throw AppException(QStringLiteral("同步监听已设置"));
    _event = std::move(event);
}

void DocSyncClient::setSessionSteps(std::shared_ptr<SyncSessionSteps> steps)
{
    // Unlike the repository, cloud handler and listener, the steps may be replaced, or removed
    // with null; then cloudUpload, cloudInstant and syncStick throw.
    _steps = std::move(steps);
}

SyncCloudHandler &DocSyncClient::cloudHandler() const
{
    if (!_cloudHandler)
        throw AppException(QStringLiteral("同步驱动尚未设置"));
    return *_cloudHandler;
}

QCoro::Task<std::int64_t> DocSyncClient::cloudQuota() const
{
    if (!_cloudQuota)
        co_return 0;
    auto asking = _cloudQuota();
    const std::int64_t quota = co_await std::move(asking);
    co_return quota;
}

void DocSyncClient::setScheduler(Scheduler *scheduler)
{
    // A waiting give-back is moved along: its id means something only to the scheduler that issued
    // it, so it is cancelled there and scheduled anew on the new one. Its delay starts from the
    // beginning.
    const bool giveBackWaits = _giveBack.has_value();
    if (giveBackWaits) {
        _giveBack->first->cancel(_giveBack->second);
        _giveBack.reset();
    }
    _scheduler = scheduler;
    if (giveBackWaits)
        giveBackWhenIdle();
}

Scheduler &DocSyncClient::scheduler() const
{
    return _scheduler ? *_scheduler : Scheduler::system();
}

QCoro::Task<> DocSyncClient::cloudUpload(
    std::int64_t localSequence, std::int64_t newSequence, QString resource)
{
    if (!_steps)
        throw AppException(QStringLiteral("未连接同步服务"));
    auto running = _steps->cloudUpload(localSequence, newSequence, std::move(resource));
    co_await std::move(running);
}

QCoro::Task<> DocSyncClient::cloudInstant(std::int64_t localSequence, QByteArray package)
{
    if (!_steps)
        throw AppException(QStringLiteral("未连接同步服务"));
    auto running = _steps->cloudInstant(localSequence, std::move(package));
    co_await std::move(running);
}

QCoro::Task<bool> DocSyncClient::isManualSync()
{
    auto reading = repository().getManualSync(_context);
    const bool manual = co_await std::move(reading);
    co_return manual;
}

QCoro::Task<> DocSyncClient::setManualSync(bool manual)
{
    auto writing = repository().setManualSync(_context, manual);
    co_await std::move(writing);
}

QCoro::Task<> DocSyncClient::setCompress(bool compress)
{
    // Memory is set before the store, so syncStick sees the flag in the same session, even while
    // the write is still under way.
    _needCompress = compress;
    auto writing = repository().setCompress(_context, compress);
    co_await std::move(writing);
}

QCoro::Task<std::int64_t> DocSyncClient::getClientSequence()
{
    auto reading = repository().getSequence(_context);
    const std::int64_t sequence = co_await std::move(reading);
    co_return sequence;
}

QCoro::Task<bool> DocSyncClient::isNeedUpload()
{
    auto reading = repository().queryIsNeedUpload(_context);
    const bool need = co_await std::move(reading);
    co_return need;
}

QCoro::Task<> DocSyncClient::changeSequence(std::int64_t sequence)
{
    // runInSync empties this at its start and reports what it holds at its end. A session that
    // moves through 7, 8 and 9 therefore reports a single change, to 9.
    _newSequence = sequence;
    auto writing = repository().setSequence(_context, sequence);
    co_await std::move(writing);
}

QCoro::Task<> DocSyncClient::changeSequence(
    OperateContext context, std::int64_t sequence, std::int64_t cloudSize)
{
    // The account the caller worked for, which may no longer be the current one.
    if (context.userId != _context.userId)
        throw AppException(QStringLiteral("账号已切换，文档操作已取消"));
    _newSequence = sequence;
    auto writing = repository().setSequenceAndCloudSize(context, sequence, cloudSize);
    co_await std::move(writing);
}

// Reads the mark from the settings once and then answers from memory. If the account changes
// during the read, the caller still gets the value of the account it asked for, but it is not
// cached for the new one.
QCoro::Task<std::int64_t> DocSyncClient::pendingMark()
{
    if (_pendingMark)
        co_return *_pendingMark;
    const std::uint64_t generation = _userGeneration;
    auto reading = repository().getPendingCommit(_context);
    const std::int64_t held = co_await std::move(reading);
    if (generation == _userGeneration)
        _pendingMark = held;
    co_return held;
}

QCoro::Task<> DocSyncClient::holdPendingCommit(std::int64_t sequence)
{
    // The mark only rises here. With 12 held and stored, a call with 10 or 12 returns at once,
    // while 15 is written.
    auto reading = pendingMark();
    const std::int64_t held = co_await std::move(reading);
    // After a failed write the settings hold the mark in memory only: it is written again.
    if (held >= sequence && _pendingMarkStored)
        co_return;
    const std::uint64_t generation = _userGeneration;
    // Memory is emptied and flagged as not stored before the write. If the write throws, both stay
    // that way, so the next call reads the settings again and writes even when they already answer
    // with this sequence.
    _pendingMark.reset();
    _pendingMarkStored = false;
    auto writing = repository().setPendingCommit(_context, sequence);
    co_await std::move(writing);
    if (generation == _userGeneration) {
        _pendingMark = sequence;
        _pendingMarkStored = true;
    }
}

QCoro::Task<> DocSyncClient::settlePendingCommit(std::int64_t reached)
{
    auto reading = pendingMark();
    const std::int64_t held = co_await std::move(reading);
    // A mark of 12 survives reaching 11 and is cleared on reaching 12 or more.
    if (held == 0 || held > reached)
        co_return;
    // A clear that fails is only logged: the stored mark is read again next time.
    _pendingMark.reset();
    auto clearing = repository().setPendingCommit(_context, 0);
    co_await std::move(clearing);
}

// Books a commit the cloud has taken: sequence, cloud size and mark go to the repository in one
// call. With a stored size of 5000, 300 uploaded and a mark of 12, taking sequence 12 passes 12,
// 5300 and a clear. A mark of 15 would be kept.
QCoro::Task<> DocSyncClient::settleTaken(std::int64_t sequence, std::int64_t uploaded)
{
    auto readingHeld = pendingMark();
    const std::int64_t held = co_await std::move(readingHeld);
    auto readingSize = repository().getCloudSize(_context);
    const std::int64_t size = co_await std::move(readingSize);
    _newSequence = sequence;
    const bool clear = held != 0 && held <= sequence;
    const std::uint64_t generation = _userGeneration;
    // Dropped until the write succeeds, so that after a failure the mark comes from the settings
    // and not from a stale copy.
    _pendingMark.reset();
    auto writing = repository().settleCommit(_context, sequence, size + uploaded, clear);
    co_await std::move(writing);
    // The settings were written whole: a mark kept only in memory is stored now too.
    if (generation == _userGeneration) {
        _pendingMark = clear ? 0 : held;
        _pendingMarkStored = true;
    }
}

QCoro::Task<std::int64_t> DocSyncClient::applyDatFile(std::int64_t localSequence, QString file,
    DocumentStatusManager::Batch *batch, bool firstDownload, bool linearSequence)
{
    // Runs once the decoder is gone, whether the package was applied or not.
    const auto giveBack = qScopeGuard([this] { giveBackWhenIdle(); });
    // Declared after the guard because locals are destroyed in reverse order: the applier goes
    // first, then the give-back is scheduled.
    DatFileApplier applier(*this);
    auto applying = applier.apply(localSequence, std::move(file), batch, firstDownload, linearSequence);
    const std::int64_t sequence = co_await std::move(applying);
    co_return sequence;
}

void DocSyncClient::giveBackWhenIdle()
{
    // Giving back costs 15-25 ms after a package of 1,000 chapters, and the next package faults the
    // pages in again: it waits for a pause.
    if (_giveBack)
        _giveBack->first->cancel(_giveBack->second);
    Scheduler &timers = scheduler();
    // Every call restarts the delay, so a run of packages in quick succession ends in one
    // give-back after the last of them.
    const Scheduler::Id id = timers.schedule(giveBackDelay, _timers.get(), [this] {
        // Cleared first, as the timer has fired: a later call must not cancel an id that is
        // already spent.
        _giveBack.reset();
        AllocatorSettings::giveBack();
        ++_memoryGiveBacks;
    });
    _giveBack = {&timers, id};
}

QThreadPool &DocSyncClient::rebuildPool()
{
    // The pool is made at the first request and then kept, so a client that never rebuilds values
    // starts no pool.
    if (!_rebuildPool)
        _rebuildPool = std::make_unique<RebuildPool>();
    return _rebuildPool->threads();
}

QString DocSyncClient::tryDecodeGZipDatFile(const QString &file)
{
    return DatFolder::tryDecodeGzip(file);
}

QCoro::Task<> DocSyncClient::resetDocumentSize()
{
    DocumentSizeRecount recount(*this);
    auto running = recount.run();
    co_await std::move(running);
}

QCoro::Task<> DocSyncClient::cleanUnEntity()
{
    auto cleaning = _manager.cleanUnEntity();
    co_await std::move(cleaning);
}

void DocSyncClient::cleanDatDir()
{
    DatFolder::clean(_resourceManager.docDatPath());
}

QCoro::Task<QString> DocSyncClient::snapshot(
    QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip)
{
    DocSnapshot snapshots(*this);
    auto writing = snapshots.snapshot(std::move(folder), std::move(name), uid, gzip);
    const QString file = co_await std::move(writing);
    co_return file;
}

QCoro::Task<> DocSyncClient::recover(QString file)
{
    DocSnapshot snapshots(*this);
    auto restoring = snapshots.recover(std::move(file));
    co_await std::move(restoring);
}

QCoro::Task<> DocSyncClient::sync(bool instantPriority)
{
    const QString tag = QStringLiteral("sync instantPriority:")
        + (instantPriority ? QStringLiteral("true") : QStringLiteral("false"));
    Body body = [this, instantPriority]() { return syncStick(instantPriority); };
    auto running = runInSync(tag, std::move(body), true);
    co_await std::move(running);
}

QCoro::Task<> DocSyncClient::setCloudSize(std::int64_t size, bool absolute, bool clearDeleted)
{
    // An absolute size is stored as given; otherwise it is a difference, which may be negative.
    // With 1000 stored, a size of 200 stores 200 when absolute and 1200 when not.
    std::int64_t stored = size;
    if (!absolute) {
        auto reading = repository().getCloudSize(_context);
        const std::int64_t current = co_await std::move(reading);
        stored = current + size;
    }
    auto writing = repository().setCloudSize(_context, stored);
    co_await std::move(writing);
    if (clearDeleted) {
        auto clearing = repository().setDeletedSize(_context, 0);
        co_await std::move(clearing);
    }
}

// Only the two refusals below reach the caller as exceptions. Any later failure, including a
// strict run turned away, is told through events and _lastSyncException, and the task then ends
// normally. A caller that needs the result must look there.
QCoro::Task<> DocSyncClient::runInSync(QString tag, Body body, bool strict)
{
    if (_shutdown)
        refuse(QStringLiteral("当前处于停止同步状态"));
    // No co_await lies between this test and setting _syncStartTime, so a second run on the same
    // thread cannot slip in between.
    if (_syncStartTime > 0)
        refuse(QStringLiteral("正在同步"));
    std::exception_ptr failure;
    bool started = false;
    // A strict run turned away here never starts: the listener hears a failure and a finish but no
    // start, and the results of the previous session are not reset.
    if (strict && _waitingOther)
        failure = std::make_exception_ptr(AppException(QStringLiteral("多端同步频繁，请稍后再试")));
    else if (strict && _rateLimited)
        failure = std::make_exception_ptr(AppException(QStringLiteral("云同步限流，请5分钟后再试")));
    if (!failure) {
        _syncStartTime = QDateTime::currentMSecsSinceEpoch();
        started = true;
        _newSequence.reset();
        _valuesNotApplied = 0;
        emitSyncStart();
        try {
            auto running = body();
            co_await std::move(running);
            // Everything else of the packages is in place; the values that are not wait for the
            // repair at the next session, and until then the session is no success.
            if (_valuesNotApplied > 0)
                throw ClientDocSyncException(
                    SyncErrorCode::mergeFailed, SyncErrorCode::translate(SyncErrorCode::mergeFailed));
            auto asking = _manager.hasConflicted();
            const bool conflicted = co_await std::move(asking);
            // Open conflicts are shown as a failure but are not one: failure stays null,
            // handleSyncFail is skipped and _lastSyncException keeps its earlier value.
            if (conflicted) {
                emitSyncFail(QStringLiteral("章节多端冲突"), QStringLiteral("点击解决章节冲突"));
            } else {
                _lastSyncException = nullptr;
                emitSyncSuccess();
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const DocSyncException &error) {
            // The service's rate limit closes strict runs until the timer lifts the flag. The
            // error is replaced by an AppException, so handleSyncFail shows it under the general
            // title with the text that strict runs get while limited.
            if (error.error() == SyncErrorCode::syncLimited) {
                _rateLimited = true;
                scheduler().schedule(
                    std::chrono::seconds(rateLimitSeconds), _timers.get(), [this] { _rateLimited = false; });
                failure = std::make_exception_ptr(AppException(QStringLiteral("云同步限流，请5分钟后再试")));
            }
        } catch (...) {
            // Any other failure is reported as it is.
        }
        handleSyncFail(failure);
    }
    if (started) {
        // Failed sessions report too: packages applied before the failure have already moved the
        // sequence.
        if (_newSequence)
            emitSequenceChange(*_newSequence);
    }
    emitSyncFinish();
    // Cleared after the finish event, so a run begun from inside onSyncFinish of a started session
    // is still refused as already running.
    _syncStartTime = 0;
    Q_UNUSED(tag);
}

QCoro::Task<> DocSyncClient::waitFor(std::chrono::milliseconds delay)
{
    struct Wait
    {
        Scheduler &scheduler;
        QObject *context;
        std::chrono::milliseconds delay;
        // Never ready, so even a zero delay goes through the scheduler. The Wait object lives in
        // the suspended coroutine's frame until the timer resumes it.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            scheduler.schedule(delay, context, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept { }
    };
    Wait wait {scheduler(), _timers.get(), delay};
    co_await wait;
}

// One pass runs the instant step if wanted, then checkout, then compaction if flagged. A pass
// without failure ends the session; a clash with another device waits and starts the next pass.
QCoro::Task<> DocSyncClient::syncStick(bool instantPriority)
{
    if (!_steps)
        throw AppException(QStringLiteral("未连接同步服务"));
    bool instant = instantPriority;
    int retries = 0;
    while (true) {
        std::exception_ptr failure;
        try {
            // Starts at 1 so that checkout runs when the instant step is skipped. After an instant
            // step, only a result of 1 leads on to checkout.
            int instantResult = 1;
            if (instant) {
                auto stepping = _steps->instant();
                instantResult = co_await std::move(stepping);
            }
            if (!_shutdown && instantResult == 1) {
                auto checking = _steps->checkout();
                co_await std::move(checking);
            }
            // Tested after the earlier steps, so a flag they raise through setCompress is served
            // in this same pass. _shutdown is tested again because it may have changed during
            // their waits.
            if (!_shutdown && _needCompress) {
                auto compressing = _steps->compress();
                co_await std::move(compressing);
            }
        } catch (...) {
            // Kept for later because C++ does not allow co_await inside a catch block, and the
            // retry has to wait.
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        // Only another device's running upload (2211) is waited for and retried.
        bool otherDevice = false;
        try {
            std::rethrow_exception(failure);
        } catch (const DocSyncException &error) {
            otherDevice = error.error() == SyncErrorCode::multiDeviceSync;
        } catch (...) {
            // Not the engine's: raised again below.
        }
        if (!otherDevice)
            std::rethrow_exception(failure);
        // Bounded, with back-off: a device that keeps its upload open does not hold this one for ever.
        if (retries == int(std::size(otherDeviceRetrySeconds)))
            throw AppException(QStringLiteral("多端同步频繁，请稍后再试"));
        // The first clash takes entry 0, the next entry 1. With n entries there are at most n + 1
        // passes, and the last clash ends the session with the error above.
        const int delay = otherDeviceRetrySeconds[retries++];
        logger().warn(QStringLiteral("多端并发，将在%1s后重试").arg(delay));
        emitWaitOther(true);
        _waitingOther = true;
        auto waiting = waitFor(std::chrono::seconds(delay));
        co_await std::move(waiting);
        // Lowered before the shutdown test, so leaving there does not keep later strict runs
        // turned away.
        _waitingOther = false;
        if (_shutdown)
            co_return;
        emitWaitOther(false);
        // Later passes skip the instant step and go straight to checkout, since the other device
        // may have moved the cloud on.
        instant = false;
    }
}

void DocSyncClient::handleSyncFail(std::exception_ptr error)
{
    const QString text = errorText(error);
    logger().error(QStringLiteral("状态 -> 同步失败，") + text + QLatin1Char('\n'));
    // Stored before the event goes out, so a listener reacting to the failure already finds it.
    // The type of the error picks the title; the text comes from errorText unless a service or
    // sync error supplies its own.
    _lastSyncException = error;
    QString title = QStringLiteral("同步异常");
    QString message = text;
    try {
        std::rethrow_exception(error);
    } catch (const DocSyncException &failure) {
        title = QStringLiteral("同步错误");
        message = failure.message();
    } catch (const ServiceError &failure) {
        title = QStringLiteral("同步失败");
        message = failure.message();
    } catch (...) {
        // Any other failure keeps the general title and its text.
    }
    emitSyncFail(title, message);
}

// The one way to the listener; without one, events are dropped. Swallowing its exceptions also
// protects runInSync: one that escaped from an event there could skip the reset of _syncStartTime,
// and every later session would be refused as already running.
void DocSyncClient::forward(const std::function<void(DocumentEvent &)> &call)
{
    if (!_event)
        return;
    try {
        call(*_event);
    } catch (...) {
        // A listener's failure does not stop the run that tells it.
    }
}

void DocSyncClient::emitSyncStart()
{
    forward([](DocumentEvent &e) { e.onSyncStart(); });
}

void DocSyncClient::emitWaitOther(bool waiting)
{
    forward([waiting](DocumentEvent &e) { e.onWaitOther(waiting); });
}

// The total comes first and the amount done second. Both have the same type, so the compiler does
// not notice a swap; emitParseProgress keeps the same order.
void DocSyncClient::emitSendProgress(std::int64_t total, std::int64_t done)
{
    forward([total, done](DocumentEvent &e) { e.onSendProgress(total, done); });
}

void DocSyncClient::emitDownloadStart()
{
    forward([](DocumentEvent &e) { e.onDownloadStart(); });
}

void DocSyncClient::emitParseProgress(std::int64_t total, std::int64_t current)
{
    forward([total, current](DocumentEvent &e) { e.onParseProgress(total, current); });
}

void DocSyncClient::emitDownloadStop()
{
    forward([](DocumentEvent &e) { e.onDownloadStop(); });
}

void DocSyncClient::emitUploadStart(int kind)
{
    forward([kind](DocumentEvent &e) { e.onUploadStart(kind); });
}

void DocSyncClient::emitUploadCommit(int kind)
{
    forward([kind](DocumentEvent &e) { e.onUploadCommit(kind); });
}

void DocSyncClient::emitUploadStop(int kind)
{
    forward([kind](DocumentEvent &e) { e.onUploadStop(kind); });
}

void DocSyncClient::emitSyncSuccess()
{
    forward([](DocumentEvent &e) { e.onSyncSuccess(); });
}

void DocSyncClient::emitSyncFail(const QString &title, const QString &message)
{
    // Capturing by reference is enough because forward calls the lambda before it returns and does
    // not keep it.
    forward([&title, &message](DocumentEvent &e) { e.onSyncFail(title, message); });
}

void DocSyncClient::emitSyncFinish()
{
    forward([](DocumentEvent &e) { e.onSyncFinish(); });
}

void DocSyncClient::emitSequenceChange(std::int64_t sequence)
{
    forward([sequence](DocumentEvent &e) { e.onSequenceChange(sequence); });
}
