#pragma once

#include "module/processor/executor.h"
#include "module/processor/message_port.h"
#include "module/processor/process_endpoint.h"
#include "module/processor/work_environment.h"
#include "tool/tasks/event_sender.h"
#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"
#include "util/hook_bag.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <typeinfo>

// The worker's end of the bridge, one per worker thread, made by the worker's entry on that thread.
// It offers the executors to the UI thread, sends the worker's tasks to the UI handlers and its
// events to the UI callbacks, and answers the handshake: on 10 it registers the executors and
// answers 20; on 11 it runs the preparation and answers 21, or tells the UI thread why it cannot.
class ProcessWork
    : public TaskSender
    , public EventSender
{
public:
    struct Setup : HookBag
    {
        Setup()
            : HookBag("ProcessWork::Setup")
        { }

        // Registers the executors (run on 10).
        Required<void(ProcessWork &)> config {this, "config"};
        // The preparation (run on 11): learns the program's values and opens the worker's own stores.
        Required<QCoro::Task<>(ProcessWork &)> ready {this, "ready"};
        // Closes what the worker opened; run on the worker after its loop has ended. Empty: the
        // worker opened nothing of its own.
        Optional<void()> finish {this, "finish", [] {}};
    };

    // Sends the sending end of its own port to the UI thread as its first message, and installs
    // itself as the thread's task and event sender. A second one on a thread is an error.
    ProcessWork(SendPort uiPort, Setup setup);
    ~ProcessWork() override;
    ProcessWork(const ProcessWork &) = delete;
    ProcessWork &operator=(const ProcessWork &) = delete;

    // The worker's end of the running thread, or nullptr.
    static ProcessWork *current();

    QCoro::Task<TaskValue> executeTask(QString handler, QString function, TaskValue params) override;
    void notifyEvent(QString name, TaskValue params) override;

    void registerExecutor(std::shared_ptr<Executor> executor);
    // The first registered executor of kind T; fails with "执行器<T>未找到".
    template<typename T> T &getExecutor() const
    {
        for (const TaskServicePtr &service : _endpoint.services()) {
            if (auto *found = dynamic_cast<T *>(service.get()))
                return *found;
        }
        throw AppException(QStringLiteral("执行器") + className(typeid(T)) + QStringLiteral("未找到"));
    }
    static QString className(const std::type_info &type);

    WorkEnvironment &environment() { return _environment; }
    const ProcessEndpoint &endpoint() const { return _endpoint; }

    // Hands a failure that nobody waited for to the UI thread's log.
    void reportUncaught(const QString &message, const QString &stack = {});
    // Fails the tasks still waiting for the UI thread; run when the worker stops.
    void close();

private:
    void dispatch(ProcessMessage &&message);
    void handshake(int step);
    QCoro::Task<> prepare();

    Setup _setup;
    SendPort _ui;
    MessagePort _port;
    ProcessEndpoint _endpoint;
    WorkEnvironment _environment;
    bool _preparing = false;
};

// A coroutine of the worker that nobody waits for: its failure goes to the UI thread's log.
void detachWork(QCoro::Task<> task, QString where);
