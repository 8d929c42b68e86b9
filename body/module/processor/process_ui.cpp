/*
 * Runs the UI thread's side of the bridge to the worker thread. start(), run() and startup() are
 * awaited in that order: the first waits for the worker's port, the other two send steps 10 and 11
 * and wait for 20 and 21. Messages from the worker enter through dispatch(), which passes tasks
 * and answers to the endpoint, events to the registered callbacks, and completes the steps those
 * three calls wait on. The worker's end or stop() closes the endpoint and fails the steps, so
 * nobody waits for a thread that is gone.
 */
#include "module/processor/process_ui.h"

#include "module/processor/worker_thread.h"
#include "tool/app/startup_fatal_error.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace {

int &liveCount()
{
    static int count = 0;
    return count;
}

ProcessEndpoint::Side uiSide()
{
    ProcessEndpoint::Side side;
    side.serviceWord = QStringLiteral("处理器");
    side.roleWord = QStringLiteral("Handler");
    side.logPrefix = QStringLiteral("ProcessUi");
    side.settlePrefix = QStringLiteral("process ui");
    side.logError = [](const QString &line) { CommonLog::logError(line); };
    side.logInfo = [](const QString &line) { CommonLog::logInfo(line); };
    return side;
}

QString failureText(std::exception_ptr failure)
{
    return TaskError::capture(failure).toString();
}

} // namespace

ProcessUi::ProcessUi(ProcessWork::Setup workSetup, QObject *parent)
    : QObject(parent)
    , _workSetup(std::move(workSetup))
    , _port([this](ProcessMessage &&message) { dispatch(std::move(message)); })
    , _endpoint(uiSide())
{
    // A throw here skips both the increment and the destructor, so the count covers only fully
    // constructed objects.
    if (liveCount() > 0)
        throw AppException(QStringLiteral("processUi只能创建一个"));
    ++liveCount();
}

ProcessUi::~ProcessUi()
{
    stop();
    --liveCount();
}

QThread *ProcessUi::workerThread() const
{
    return _thread.get();
}

QCoro::Task<> ProcessUi::start()
{
    if (_thread)
        throw AppException(QStringLiteral("工作线程已启动"));
    _thread = std::make_unique<WorkerThread>(_port.sendPort(), _workSetup);
    // The signal is emitted on the worker thread; the queued connection brings the handler to this
    // one.
    connect(_thread.get(), &QThread::finished, this, &ProcessUi::onWorkerFinished, Qt::QueuedConnection);
    _thread->start();
    auto waiting = awaitStep(_portArrived, QStringLiteral("启动"));
    co_await std::move(waiting);
}

QCoro::Task<> ProcessUi::run(UiConfig config)
{
    // Runs before step 10 is sent, so the handlers and events it registers are in place when the
    // worker goes on.
    if (config)
        config(*this);
    if (!_endpoint.send(10))
        throw StartupFatalError(QStringLiteral("工作线程尚未启动"));
    auto waiting = awaitStep(_ready, QStringLiteral("握手"));
    co_await std::move(waiting);
}

QCoro::Task<> ProcessUi::startup(std::function<void()> onStarted)
{
    // Stored before step 11 is sent, because the answering step 21 calls it.
    _onStarted = std::move(onStarted);
    if (!_endpoint.send(11))
        throw StartupFatalError(QStringLiteral("工作线程尚未启动"));
    auto waiting = awaitStep(_started, QStringLiteral("准备"));
    co_await std::move(waiting);
}

// Waits for a step that either a worker message or the watchdog completes. An empty value means
// success; a text is thrown as StartupFatalError.
QCoro::Task<> ProcessUi::awaitStep(Step step, QString what)
{
    // The watchdog counts milliseconds: 1500 is shown as "1.5秒".
    const QString timeout = QStringLiteral("工作线程%1超时：%2秒内没有应答，请重新启动程序")
                                .arg(what)
                                .arg(double(_watchdog.count()) / 1000.0);
    // Lives in the coroutine frame, so it is gone once the wait is over and cannot fire later.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [step, timeout]() mutable {
        if (step.complete(timeout))
            CommonLog::logError(QStringLiteral("ProcessUi: ") + timeout);
    });
    // The step may be completed before anyone waits, for example when the worker has already
    // reported a failure.
    if (!step.isCompleted())
        watchdog.start(_watchdog);
    const std::optional<QString> failure = co_await step;
    if (failure)
        throw StartupFatalError(*failure);
}

QCoro::Task<TaskValue> ProcessUi::executeTask(QString name, QString function, TaskValue params)
{
    // Without this check a call made before the port arrives would fail with the text for a worker
    // that has exited. This method is no coroutine, so the exception leaves the call itself, not
    // the returned task. A closed endpoint goes through and reports its own reason.
    if (!_endpoint.peer() && !_endpoint.isClosed())
        throw AppException(QStringLiteral("工作线程尚未启动"));
    return _endpoint.executeTask(std::move(name), std::move(function), std::move(params));
}

void ProcessUi::registerHandler(std::shared_ptr<Handler> handler)
{
    _endpoint.registerService(std::move(handler));
}

void ProcessUi::registerEvent(const QString &key, EventCallback callback)
{
    for (auto &[existing, registered] : _events) {
        if (existing == key) {
            // Replaced in place, so the key keeps its turn in the order runEvent uses.
            registered = std::move(callback);
            return;
        }
    }
    _events.append({key, std::move(callback)});
}

void ProcessUi::unregisterEvent(const QString &key)
{
    for (qsizetype i = 0; i < _events.size(); ++i) {
        if (_events[i].first == key) {
            _events.removeAt(i);
            return;
        }
    }
}

void ProcessUi::dispatch(ProcessMessage &&message)
{
    try {
        if (auto *task = std::get_if<Task>(&message)) {
            _endpoint.receiveTask(std::move(*task));
        } else if (auto *result = std::get_if<TaskResult>(&message)) {
            _endpoint.receiveResult(std::move(*result));
        } else if (auto *event = std::get_if<Event>(&message)) {
            runEvent(*event);
        } else if (auto *step = std::get_if<int>(&message)) {
            handshake(*step);
        } else if (auto *port = std::get_if<SendPort>(&message)) {
            // Only the first port counts, and one that arrives after closing is ignored. The peer
            // is set before the step completes, because the waiter it releases may send at once.
            if (!_endpoint.peer() && !_endpoint.isClosed()) {
                _endpoint.setPeer(*port);
                CommonLog::logInfo(QStringLiteral("异步任务已启动"));
                _portArrived.complete(std::nullopt);
            }
        } else if (auto *failure = std::get_if<WorkerFailure>(&message)) {
            const QString text = QStringLiteral("工作线程启动失败：") + failure->message;
            // Step 11 concerns only startup(). A failure at another step leaves the later ones
            // without a chance, so all three are failed.
            if (failure->step == 11)
                _started.complete(text);
            else
                failSteps(text);
        } else if (auto *uncaught = std::get_if<WorkerUncaught>(&message)) {
            CommonLog::logError(QStringLiteral("异步任务错误 exception:") + uncaught->message
                + QStringLiteral("\nstack:") + uncaught->stack);
        }
    } catch (...) {
        CommonLog::logError(QStringLiteral("ProcessUi listen:") + failureText(std::current_exception()));
    }
}

void ProcessUi::handshake(int step)
{
    if (step == 20) {
        _ready.complete(std::nullopt);
    } else if (step == 21) {
        // A step 21 that comes after a timeout or failure must not run the start callback any
        // more.
        if (_started.isCompleted())
            return;
        // The callback runs before the step completes, so startup() returns only after it, and an
        // exception from it becomes the failure startup() throws.
        std::optional<QString> failure;
        try {
            if (_onStarted)
                _onStarted();
        } catch (...) {
            failure = QStringLiteral("工作线程启动失败：") + failureText(std::current_exception());
        }
        if (!failure)
            CommonLog::logInfo(QStringLiteral("异步任务已就绪"));
        _started.complete(failure);
    }
}

void ProcessUi::runEvent(const Event &event)
{
    // The keys are collected first, because a callback may register or unregister events and
    // change the list. The event name must be a prefix of the key: "status:" reaches a key
    // "status:a", but "status:a" does not reach the key "status:".
    QStringList keys;
    for (const auto &[key, callback] : _events) {
        if (key.startsWith(event.name))
            keys.append(key);
    }
    // A callback removed by an earlier one of the same event no longer runs.
    for (const QString &key : keys) {
        // Held as a copy, so a callback that unregisters itself is not destroyed while it runs.
        EventCallback callback;
        for (const auto &[existing, registered] : _events) {
            if (existing == key)
                callback = registered;
        }
        if (!callback)
            continue;
        try {
            callback(event.params);
        } catch (...) {
            CommonLog::logError(QStringLiteral("ProcessUi onReceiveEvent:")
                + failureText(std::current_exception()) + QStringLiteral("\nat ") + key);
        }
    }
}

// Lets a waiter on an open step fail now instead of sitting out the watchdog.
void ProcessUi::failSteps(const QString &message)
{
    _portArrived.complete(message);
    _ready.complete(message);
    _started.complete(message);
}

void ProcessUi::onWorkerFinished()
{
    // During stop() the closing and the exit log are done there, so a finish notice still in the
    // queue has nothing left to do.
    if (_stopping || _ended)
        return;
    _ended = true;
    const int code = _thread ? static_cast<WorkerThread *>(_thread.get())->exitCode() : -1;
    CommonLog::logInfo(QStringLiteral("异步任务退出 exitData:") + QString::number(code));
    _endpoint.close(TaskError::text(ProcessEndpoint::lostPeerText()));
    failSteps(ProcessEndpoint::lostPeerText());
}

void ProcessUi::stop()
{
    if (_stopping)
        return;
    // Set first, because failing the pending tasks resumes their waiters, and one of them may call
    // stop() again.
    _stopping = true;
    // Done before the wait below, which blocks this thread: no answer could be dispatched
    // meanwhile.
    _endpoint.close(TaskError::text(ProcessEndpoint::lostPeerText()));
    failSteps(ProcessEndpoint::lostPeerText());
    if (!_thread)
        return;
    _thread->quit();
    // On a timeout the thread object is released, not destroyed, since Qt aborts the program when
    // a running QThread is deleted.
    if (!_thread->wait(QDeadlineTimer(_stopWait))) {
        // A worker stuck in a job cannot be ended safely; it is left to the end of the process, and
        // what it may still write into stays.
        CommonLog::logError(QStringLiteral("异步任务未能在%1毫秒内退出").arg(_stopWait.count()));
        (void)_thread.release();
        storage().keepRunCache();
        return;
    }
    // Skipped when onWorkerFinished has already logged the exit.
    if (!_ended)
        CommonLog::logInfo(QStringLiteral("异步任务退出 exitData:") + QString::number(_thread->exitCode()));
    _ended = true;
}
