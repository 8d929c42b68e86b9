#pragma once

#include "module/processor/task_error.h"
#include "tool/tasks/task_value.h"

#include <QString>

#include <optional>

// A request to a named service of the other thread: run `function` with the positional `params`.
struct Task
{
    qint64 id = 0;
    QString name;
    QString function;
    TaskValue params = TaskValue::array();

    QString toString() const;
};

// The answer to the task with the same id: its result, or its error.
struct TaskResult
{
    qint64 id = 0;
    TaskValue result;
    std::optional<TaskError> error;

    QString toString() const;
};

// Text of a value for log lines, with secret values masked.
QString taskValueText(const TaskValue &value);
