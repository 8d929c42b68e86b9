#pragma once

#include "proto/checkout_codec.h"
#include "proto/checkout_param.h"
#include "proto/commit_param.h"
#include "proto/commit_result.h"

#include <QCoroTask>

// The sync service as a session sees it: the checkout, the upload lease (running, discard) and the
// commit. Failures are the service's errors; sync error codes travel inside the answers.
class SyncService
{
public:
    virtual ~SyncService() = default;

    virtual QCoro::Task<CheckoutResult> checkout(CheckoutParam param) = 0;
    virtual QCoro::Task<> running() = 0;
    virtual QCoro::Task<CommitResult> commit(CommitParam param) = 0;
    virtual QCoro::Task<> discard() = 0;
};
