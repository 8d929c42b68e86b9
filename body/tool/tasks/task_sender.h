#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// How code on the worker thread reaches a handler of the UI thread: the worker side of the bridge
// implements it and installs itself with setWorkTaskSender() when the worker starts. A task
// completes with the handler's result or fails with its error.
class TaskSender
{
public:
    virtual ~TaskSender() = default;

    virtual QCoro::Task<nlohmann::ordered_json> executeTask(
        QString handler, QString function, nlohmann::ordered_json params)
        = 0;
};

// The sender of the running thread's worker side, or nullptr (on the UI thread and in tests that
// install none). One per thread.
TaskSender *workTaskSender();
void setWorkTaskSender(TaskSender *sender);
