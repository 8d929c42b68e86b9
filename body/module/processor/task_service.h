#pragma once

#include "module/processor/process_task.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// A named service of one thread that the other thread asks to run functions.
class TaskService
{
public:
    virtual ~TaskService() = default;

    virtual QString name() const = 0;
    // Runs the named function with the positional parameters. A function the service does not
    // offer fails through noSuchFunction().
    virtual QCoro::Task<TaskValue> execute(QString function, TaskValue params) = 0;
    // Fails with the text of a function the service does not offer.
    [[noreturn]] virtual void noSuchFunction(const QString &function) const = 0;
};

using TaskServicePtr = std::shared_ptr<TaskService>;
