#pragma once

#include "module/processor/message_port.h"
#include "module/processor/pending_tasks.h"
#include "module/processor/task_service.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// One thread's end of the bridge: the services it offers to the other thread, the tasks it has
// sent there, and the answering of the tasks that come from there. Each task is answered by its own
// coroutine, started as the task arrives, so a task that waits holds back no other. Used by the
// thread that owns it only.
class ProcessEndpoint
{
public:
    // What differs between the two ends: the words of their texts and where their lines are written.
    struct Side
    {
        QString serviceWord; // "处理器" or "执行器"
        QString roleWord; // "Handler" or "Executor"
        QString logPrefix; // "ProcessUi" or "ProcessWork"
        QString settlePrefix; // "process ui" or "process work"
        std::function<void(const QString &)> logError;
        std::function<void(const QString &)> logInfo;
    };

    explicit ProcessEndpoint(Side side);
    ~ProcessEndpoint();
    ProcessEndpoint(const ProcessEndpoint &) = delete;
    ProcessEndpoint &operator=(const ProcessEndpoint &) = delete;

    const Side &side() const { return *_side; }

    // The other thread's port; tasks and answers go there.
    void setPeer(SendPort peer) { _peer = std::move(peer); }
    const SendPort &peer() const { return _peer; }
    bool send(ProcessMessage message) const { return _peer.send(std::move(message)); }

    // Sends a task to the other thread and completes with its result, or fails with its error. Once
    // the end is closed a task fails at once with the closing reason.
    QCoro::Task<TaskValue> executeTask(QString name, QString function, TaskValue params);

    // Adds a service; one of the same name is replaced in place.
    void registerService(TaskServicePtr service);
    TaskServicePtr service(const QString &name) const;
    const QList<TaskServicePtr> &services() const { return _services; }

    // Starts answering a task of the other thread; returns at the answer's first wait.
    void receiveTask(Task task);
    // Settles the pending task of the answer's id; an answer for no pending task is logged.
    void receiveResult(TaskResult result);

    // Fails every pending task with the reason; from now on tasks fail at once with it.
    void close(const TaskError &reason);
    bool isClosed() const { return _closed.has_value(); }
    qsizetype pendingCount() const { return _pending.size(); }

    // The failure of a task whose other end has gone away (the worker ended, or the bridge stopped).
    static QString lostPeerText();

    // The answer's error for a failed task, logged unless it is a plain message text.
    static TaskError answerError(const Side &side, const Task &task, std::exception_ptr failure);

private:
    std::shared_ptr<const Side> _side;
    SendPort _peer;
    QList<TaskServicePtr> _services;
    PendingTasks _pending;
    std::optional<TaskError> _closed;
};
