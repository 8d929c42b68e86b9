#include "tool/tasks/task_sender.h"

namespace {
thread_local TaskSender *currentSender = nullptr;
}

TaskSender *workTaskSender()
{
    return currentSender;
}

void setWorkTaskSender(TaskSender *sender)
{
    currentSender = sender;
}
