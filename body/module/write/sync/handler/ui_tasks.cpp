/*
 * Looks up the task sender at each call and suspends until it answers; as a coroutine, it reports
 * a missing sender when the result is awaited.
 */
#include "module/write/sync/handler/ui_tasks.h"

#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"

QCoro::Task<nlohmann::ordered_json> uiTask(QString handler, QString function, nlohmann::ordered_json params)
{
    TaskSender *sender = workTaskSender();
    if (!sender)
        throw AppException(QStringLiteral("工作线程未连接"));
    auto pending = sender->executeTask(std::move(handler), std::move(function), std::move(params));
    nlohmann::ordered_json answer = co_await std::move(pending);
    co_return answer;
}
