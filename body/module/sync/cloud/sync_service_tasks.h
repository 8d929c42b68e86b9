#pragma once

#include "proto/checkout_codec.h"
#include "proto/checkout_param.h"
#include "proto/commit_param.h"
#include "proto/commit_result.h"
#include "proto/token_param.h"
#include "proto/token_result.h"

#include <QCoroTask>

// The sync service as the engine calls it from the worker: each call is the task "SyncApi.<call>" of
// the UI handler "Biz" (BizCalls), which runs it on the program's REST client. Failures arrive as the task's
// error (the REST client's ApiError text).
class SyncServiceTasks
{
public:
    static QCoro::Task<TokenResult> token(TokenParam param);
    static QCoro::Task<CheckoutResult> checkout(CheckoutParam param);
    static QCoro::Task<> running();
    static QCoro::Task<CommitResult> commit(CommitParam param);
    static QCoro::Task<> discard();
};
