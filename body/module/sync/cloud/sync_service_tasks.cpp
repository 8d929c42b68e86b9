#include "module/sync/cloud/sync_service_tasks.h"

#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<Json> biz(QString function, Json params)
{
    TaskSender *sender = workTaskSender();
    if (!sender)
        throw AppException(QStringLiteral("工作线程未连接"));
    auto sending = sender->executeTask(QStringLiteral("Biz"), std::move(function), std::move(params));
    Json answer = co_await std::move(sending);
    co_return answer;
}

} // namespace

QCoro::Task<TokenResult> SyncServiceTasks::token(TokenParam param)
{
    auto asking = biz(QStringLiteral("SyncApi.token"), Json::array({param.toJson()}));
    const Json answer = co_await std::move(asking);
    co_return TokenResult::fromJson(answer);
}

QCoro::Task<CheckoutResult> SyncServiceTasks::checkout(CheckoutParam param)
{
    auto asking = biz(QStringLiteral("SyncApi.checkout"), Json::array({param.toJson()}));
    const Json answer = co_await std::move(asking);
    co_return CheckoutCodec::fromTaskValue(answer);
}

QCoro::Task<> SyncServiceTasks::running()
{
    auto asking = biz(QStringLiteral("SyncApi.running"), Json::array());
    co_await std::move(asking);
}

QCoro::Task<CommitResult> SyncServiceTasks::commit(CommitParam param)
{
    auto asking = biz(QStringLiteral("SyncApi.commit"), Json::array({param.toJson()}));
    const Json answer = co_await std::move(asking);
    co_return CommitResult::fromJson(answer);
}

QCoro::Task<> SyncServiceTasks::discard()
{
    auto asking = biz(QStringLiteral("SyncApi.discard"), Json::array());
    co_await std::move(asking);
}
