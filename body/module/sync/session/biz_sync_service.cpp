/*
 * Forwards each call to the SyncServiceTasks function of the same name and returns its task
 * directly, so results and failures reach the caller unchanged.
 */
#include "module/sync/session/biz_sync_service.h"

#include "module/sync/cloud/sync_service_tasks.h"

QCoro::Task<CheckoutResult> BizSyncService::checkout(CheckoutParam param)
{
    return SyncServiceTasks::checkout(std::move(param));
}

QCoro::Task<> BizSyncService::running()
{
    return SyncServiceTasks::running();
}

QCoro::Task<CommitResult> BizSyncService::commit(CommitParam param)
{
    return SyncServiceTasks::commit(std::move(param));
}

QCoro::Task<> BizSyncService::discard()
{
    return SyncServiceTasks::discard();
}
