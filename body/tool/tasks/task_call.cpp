/*
 * Wraps a value already at hand in a task, so plain handlers answer like asynchronous ones.
 */
#include "tool/tasks/task_call.h"

QCoro::Task<TaskValue> task_call::ready(TaskValue value)
{
    co_return value;
}
