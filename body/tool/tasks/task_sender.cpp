/*
 * Keeps one sender pointer per thread, null until that thread sets it.
 */
#include "tool/tasks/task_sender.h"

namespace {
thread_local TaskSender *currentTaskSender = nullptr;
}

TaskSender *workTaskSender()
{
    return currentTaskSender;
}

void setWorkTaskSender(TaskSender *sender)
{
    currentTaskSender = sender;
}
