/*
 * Carries the sync calls to the UI thread as JSON: each method packs its arguments into an array,
 * call() awaits the answer, and checkout and commit decode it into their result types.
 */
#include "module/write/sync/work/biz_sync_service.h"

#include "module/write/sync/handler/ui_tasks.h"

namespace {

// Both parameters are taken by value so that they live in the coroutine's own frame across the
// wait; "checkout" goes out as "SyncApi.checkout".
QCoro::Task<nlohmann::ordered_json> call(QString function, nlohmann::ordered_json params)
{
    auto asking = uiTask(QStringLiteral("Biz"), QStringLiteral("SyncApi.") + function, std::move(params));
    nlohmann::ordered_json answer = co_await std::move(asking);
    co_return answer;
}

} // namespace

QCoro::Task<CheckoutResult> BizSyncService::checkout(CheckoutParam param)
{
    auto asking = call(QStringLiteral("checkout"), nlohmann::ordered_json::array({param.toJson()}));
    const nlohmann::ordered_json answer = co_await std::move(asking);
    co_return CheckoutCodec::fromTaskValue(answer);
}

QCoro::Task<> BizSyncService::running()
{
    auto asking = call(QStringLiteral("running"), nlohmann::ordered_json::array());
    // The answer is dropped, but awaiting still holds the caller until the task ends and passes on
    // its exception.
    co_await std::move(asking);
}

QCoro::Task<CommitResult> BizSyncService::commit(CommitParam param)
{
    auto asking = call(QStringLiteral("commit"), nlohmann::ordered_json::array({param.toJson()}));
    const nlohmann::ordered_json answer = co_await std::move(asking);
    co_return CommitResult::fromJson(answer);
}

QCoro::Task<> BizSyncService::discard()
{
    auto asking = call(QStringLiteral("discard"), nlohmann::ordered_json::array());
    co_await std::move(asking);
}
