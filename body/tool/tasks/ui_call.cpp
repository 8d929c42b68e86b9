/*
 * Turns a null sender into an exception before it is dereferenced.
 */
#include "tool/tasks/ui_call.h"

#include "util/app_exception.h"

TaskSender &ui_call::required(TaskSender *sender)
{
    if (!sender)
        throw AppException(QStringLiteral("工作线程未连接"));
    return *sender;
}
