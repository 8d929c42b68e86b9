#pragma once

#include "module/sync/session/sync_service.h"

// The sync service reached from the worker: each call is the task "SyncApi.<call>" of the UI
// thread's handler "Biz", which makes the REST call there.
class BizSyncService : public SyncService
{
public:
    QCoro::Task<CheckoutResult> checkout(CheckoutParam param) override;
    QCoro::Task<> running() override;
    QCoro::Task<CommitResult> commit(CommitParam param) override;
    QCoro::Task<> discard() override;
};
