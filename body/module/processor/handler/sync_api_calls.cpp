/*
 * Maps a call name to one request on the sync service, decoding the parameter before it and
 * encoding the result after it.
 */
#include "module/processor/handler/sync_api_calls.h"

#include "util/app_exception.h"

// The service is held by reference across suspensions, so it must outlive the returned task; the
// by-value arguments live in the coroutine frame.
QCoro::Task<TaskValue> SyncApiCalls::call(
    SyncApi &api, SyncApi::Account account, QString call, TaskValue param)
{
    if (call == QLatin1String("token")) {
        auto asking = api.token(TokenParam::fromJson(param));
        const TokenResult result = co_await std::move(asking);
        co_return result.toJson();
    }
    if (call == QLatin1String("checkout")) {
        auto asking = api.checkout(CheckoutParam::fromJson(param));
        const CheckoutResult result = co_await std::move(asking);
        co_return CheckoutCodec::toTaskValue(result);
    }
    if (call == QLatin1String("commit")) {
        auto asking = api.commit(CommitParam::fromJson(param), account);
        const CommitResult result = co_await std::move(asking);
        co_return result.toJson();
    }
    if (call == QLatin1String("running")) {
        auto asking = api.running();
        co_await std::move(asking);
        co_return TaskValue();
    }
    if (call == QLatin1String("discard")) {
        auto asking = api.discard();
        co_await std::move(asking);
        co_return TaskValue();
    }
    // Names are matched exactly, including case. Thrown inside a coroutine, the error reaches the
    // caller when it awaits the task.
    throw AppException(QStringLiteral("同步服务没有调用") + call);
}
