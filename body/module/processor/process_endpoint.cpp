/*
 * Runs both directions of the task traffic for one thread. An outgoing task gets an id and an
 * awaiter in the pending table, goes to the peer port, and resumes its caller when receiveResult
 * brings the answer with that id. An incoming task is looked up by service name and run by a
 * coroutine that sends back a result or an error. Closing fails what is pending and makes later
 * calls fail at once.
 */
#include "module/processor/process_endpoint.h"

#include "tool/tasks/task_params.h"

namespace {

// Takes its own copies of the service, port and side, so a task still running does not depend on
// the endpoint being alive.
QCoro::Task<> answer(
    Task task, TaskServicePtr service, SendPort peer, std::shared_ptr<const ProcessEndpoint::Side> side)
{
    TaskResult result;
    result.id = task.id;
    std::exception_ptr failure;
    try {
        // Only the params are moved out; the name and function are still needed for the error
        // text.
        auto pending = service->execute(task.function, std::move(task.params));
        TaskValue value = co_await std::move(pending);
        result.result = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        result.result = nullptr;
        result.error = ProcessEndpoint::answerError(*side, task, failure);
    }
    peer.send(std::move(result));
}

} // namespace

ProcessEndpoint::ProcessEndpoint(Side side)
    : _side(std::make_shared<const Side>(std::move(side)))
{ }

ProcessEndpoint::~ProcessEndpoint() = default;

QString ProcessEndpoint::lostPeerText()
{
    return QStringLiteral("工作线程已退出");
}

QCoro::Task<TaskValue> ProcessEndpoint::executeTask(QString name, QString function, TaskValue params)
{
    // Raised inside the coroutine, so the caller meets the failure when awaiting the returned
    // task.
    if (_closed)
        _closed->raise();
    const qint64 id = _pending.nextId();
    Task task;
    task.id = id;
    task.name = std::move(name);
    task.function = std::move(function);
    task.params = params.is_null() ? TaskValue::array() : std::move(params);
    PendingTasks::Awaiter awaiter(_pending, task.id);
    if (!_peer.send(std::move(task))) {
        // The other end is gone; its port no longer takes messages.
        TaskResult lost;
        // Settled before the co_await, so the coroutine does not suspend and raises this error
        // straight away.
        lost.id = id;
        lost.error = TaskError::text(lostPeerText());
        _pending.settle(std::move(lost));
    }
    TaskResult answer = co_await awaiter.answer();
    if (answer.error)
        answer.error->raise();
    TaskValue value = std::move(answer.result);
    co_return value;
}

void ProcessEndpoint::registerService(TaskServicePtr service)
{
    for (TaskServicePtr &existing : _services) {
        if (existing->name() == service->name()) {
            // Tasks already being answered keep the service they started with.
            existing = std::move(service);
            return;
        }
    }
    _services.append(std::move(service));
}

TaskServicePtr ProcessEndpoint::service(const QString &name) const
{
    for (const TaskServicePtr &service : _services) {
        if (service->name() == name)
            return service;
    }
    return nullptr;
}

void ProcessEndpoint::receiveTask(Task task)
{
    TaskServicePtr target = service(task.name);
    if (!target) {
        TaskResult result;
        result.id = task.id;
        result.error = TaskError::text(QStringLiteral("未找到") + task.name + _side->serviceWord);
        _peer.send(std::move(result));
        return;
    }
    answer(std::move(task), std::move(target), _peer, _side);
}

void ProcessEndpoint::receiveResult(TaskResult result)
{
    // Read first, because the result is moved away before the log line needs its id.
    const qint64 id = result.id;
    if (!_pending.settle(std::move(result)))
        _side->logInfo(
            _side->settlePrefix + QStringLiteral(" TaskResult 不存在 => id: ") + QString::number(id));
}

void ProcessEndpoint::close(const TaskError &reason)
{
    // The first reason stays. It is set before the waiters are failed, so one that resumes and
    // sends again is refused instead of joining the table.
    if (!_closed)
        _closed = reason;
    _pending.failAll(reason);
}

TaskError ProcessEndpoint::answerError(const Side &side, const Task &task, std::exception_ptr failure)
{
    // Rethrown to tell its type. On the UI side, a missing parameter in writeDocuments of
    // WriterDocumentTypeDao gives "可能WriterDocumentTypeDao处理器Handler的writeDocuments方法，缺少必要参数".
    try {
        std::rethrow_exception(failure);
    } catch (const MissingTaskParameter &) {
        return TaskError::text(QStringLiteral("可能%1%2%3的%4方法，缺少必要参数")
                                   .arg(task.name, side.serviceWord, side.roleWord, task.function));
    } catch (...) {
        // Any other failure is answered as it is, below.
    }
    TaskError error = TaskError::capture(failure);
    if (!error.isText())
        side.logError(side.logPrefix + QStringLiteral(" onReceiveTask:") + error.toString()
            + QStringLiteral("\nat ") + task.name + QLatin1Char('.') + task.function);
    return error;
}
