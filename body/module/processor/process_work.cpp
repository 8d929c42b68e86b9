/*
 * Receives the UI thread's messages on the worker and turns them into work. The constructor
 * installs the object as the thread's current one, then posts its port; from then on tasks and
 * results pass through dispatch() to the endpoint, and integers to the handshake. Both handshake
 * steps report a failure to the UI thread as a message instead of letting it escape.
 */
#include "module/processor/process_work.h"

#include "tool/log/common_log.h"

#include <cstdlib>
#include <cxxabi.h>

namespace {

// Not owning: the constructor sets it and the destructor clears it. On a thread without a
// ProcessWork it is null.
thread_local ProcessWork *currentWork = nullptr;

ProcessEndpoint::Side workSide()
{
    ProcessEndpoint::Side side;
    side.serviceWord = QStringLiteral("执行器");
    side.roleWord = QStringLiteral("Executor");
    side.logPrefix = QStringLiteral("ProcessWork");
    side.settlePrefix = QStringLiteral("process work");
    // Failures go to the UI thread's log; the settle line stays on the worker.
    side.logError = [](const QString &line) { logError(line, true); };
    side.logInfo = [](const QString &line) { CommonLog::logInfo(line); };
    return side;
}

QString workFailureText(std::exception_ptr failure)
{
    return TaskError::capture(failure).toString();
}

} // namespace

QString ProcessWork::className(const std::type_info &type)
{
    int status = 0;
    // The name is allocated with malloc, hence the free() below, which accepts null. When
    // demangling fails, the raw type name is returned.
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    return text;
}

ProcessWork *ProcessWork::current()
{
    return currentWork;
}

ProcessWork::ProcessWork(SendPort uiPort, Setup setup)
    : _setup(std::move(setup))
    , _ui(std::move(uiPort))
    , _port([this](ProcessMessage &&message) { dispatch(std::move(message)); })
    , _endpoint(workSide())
{
    // Thrown before anything is installed. A constructor that throws runs no destructor, so the
    // first object's pointer and senders stay in place.
    if (currentWork)
        throw AppException(QStringLiteral("工作线程已有processWork"));
    currentWork = this;
    setWorkTaskSender(this);
    setWorkEventSender(this);
    _endpoint.setPeer(_ui);
    // Sent last: the UI thread can use the port once it arrives, and by then the endpoint needs
    // its peer.
    _ui.send(_port.sendPort());
}

ProcessWork::~ProcessWork()
{
    close();
    setWorkTaskSender(nullptr);
    setWorkEventSender(nullptr);
    currentWork = nullptr;
}

void ProcessWork::close()
{
    _endpoint.close(TaskError::text(ProcessEndpoint::lostPeerText()));
}

QCoro::Task<TaskValue> ProcessWork::executeTask(QString handler, QString function, TaskValue params)
{
    return _endpoint.executeTask(std::move(handler), std::move(function), std::move(params));
}

void ProcessWork::notifyEvent(QString name, TaskValue params)
{
    Event event;
    event.name = std::move(name);
    // A null value becomes an empty array, so an event without parameters still carries a list.
    event.params = params.is_null() ? TaskValue::array() : std::move(params);
    _ui.send(std::move(event));
}

void ProcessWork::registerExecutor(std::shared_ptr<Executor> executor)
{
    _endpoint.registerService(std::move(executor));
}

void ProcessWork::reportUncaught(const QString &message, const QString &stack)
{
    _ui.send(WorkerUncaught {message, stack});
}

void ProcessWork::dispatch(ProcessMessage &&message)
{
    try {
        if (auto *task = std::get_if<Task>(&message))
            _endpoint.receiveTask(std::move(*task));
        else if (auto *result = std::get_if<TaskResult>(&message))
            _endpoint.receiveResult(std::move(*result));
        else if (auto *step = std::get_if<int>(&message))
            handshake(*step);
    } catch (...) {
        logError(QStringLiteral("ProcessWork listen:") + workFailureText(std::current_exception()), true);
    }
}

void ProcessWork::handshake(int step)
{
    if (step == 10) {
        // The UI thread hears why at once, rather than waiting its watchdog out.
        try {
            _setup.config(*this);
        } catch (...) {
            const TaskError error = TaskError::capture(std::current_exception());
            logError(QStringLiteral("ProcessWork listen:") + error.toString(), true);
            _ui.send(WorkerFailure {10, error.message});
            return;
        }
        _ui.send(20);
    } else if (step == 11) {
        // The flag is never reset, so a repeated 11 is ignored, even after a failed preparation.
        if (_preparing)
            return;
        _preparing = true;
        // The returned task is dropped. A QCoro task starts at once and goes on without its
        // handle, so prepare() has to catch its own failures.
        prepare();
    }
}

QCoro::Task<> ProcessWork::prepare()
{
    std::exception_ptr failure;
    try {
        auto ready = _setup.ready(*this);
        co_await std::move(ready);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        _ui.send(21);
        co_return;
    }
    const QString text = workFailureText(failure);
    logError(QStringLiteral("ProcessWork listen:") + text, true);
    _ui.send(WorkerFailure {11, TaskError::capture(failure).message});
}

void detachWork(QCoro::Task<> task, QString where)
{
    // The task and the name are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with the temporary lambda.
    [](QCoro::Task<> running, QString name) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        const QString message = name + QStringLiteral(": ") + workFailureText(failure);
        // Looked up when the failure occurs, since the worker's end may be gone by then.
        if (ProcessWork *work = ProcessWork::current())
            work->reportUncaught(message);
        else
            CommonLog::logError(message);
    }(std::move(task), std::move(where));
}
