/*
 * Carries the sync calls from the worker to the UI handler and back: a typed parameter becomes
 * JSON, callUi starts the call, and the awaited answer is parsed into its result type. The calls
 * without a result are awaited only for their end or their failure. Nothing is caught here, so
 * errors reach the caller unchanged.
 */
#include "module/sync/cloud/sync_service_tasks.h"

#include "module/processor/ui_calls/biz_calls.h"
#include "tool/tasks/ui_call.h"

QCoro::Task<TokenResult> SyncServiceTasks::token(TokenParam param)
{
    auto asking = callUi<BizCalls::SyncToken>(param.toJson());
    const TaskValue answer = co_await std::move(asking);
    co_return TokenResult::fromJson(answer);
}

QCoro::Task<CheckoutResult> SyncServiceTasks::checkout(CheckoutParam param)
{
    auto asking = callUi<BizCalls::SyncCheckout>(param.toJson());
    const TaskValue answer = co_await std::move(asking);
    co_return CheckoutCodec::fromTaskValue(answer);
}

QCoro::Task<> SyncServiceTasks::running()
{
    auto asking = callUi<BizCalls::SyncRunning>();
    co_await std::move(asking);
}

QCoro::Task<CommitResult> SyncServiceTasks::commit(CommitParam param)
{
    auto asking = callUi<BizCalls::SyncCommit>(param.toJson());
    const TaskValue answer = co_await std::move(asking);
    co_return CommitResult::fromJson(answer);
}

QCoro::Task<> SyncServiceTasks::discard()
{
    auto asking = callUi<BizCalls::SyncDiscard>();
    co_await std::move(asking);
}
