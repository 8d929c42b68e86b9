/*
 * Forwards progress calls to std::function members set by the owner, on the caller's thread and
 * before the call returns. An empty member is skipped, so an owner sets just those it needs.
 * Nothing is queued, so a slow callback holds up the caller.
 */
#include "module/write/sync/simple_cloud_sync_event.h"

namespace {

// Calling an empty std::function throws std::bad_function_call, hence the test. The arguments are
// forwarded, so the strings of onSyncFail reach the callback without a copy.
template<typename F, typename... Args> void call(const F &callback, Args &&...args)
{
    if (callback)
        callback(std::forward<Args>(args)...);
}

} // namespace

void SimpleCloudSyncEvent::onSyncStart()
{
    call(callSyncStart);
}

void SimpleCloudSyncEvent::onWaitOther(bool waiting)
{
    call(callWaitOther, waiting);
}

void SimpleCloudSyncEvent::onSendProgress(std::int64_t total, std::int64_t done)
{
    call(callSendProgress, total, done);
}

void SimpleCloudSyncEvent::onDownloadStart()
{
    call(callDownloadStart);
}

void SimpleCloudSyncEvent::onParseProgress(std::int64_t total, std::int64_t current)
{
    call(callParseProgress, total, current);
}

void SimpleCloudSyncEvent::onDownloadStop()
{
    call(callDownloadStop);
}

void SimpleCloudSyncEvent::onUploadStart(int kind)
{
    call(callUploadStart, kind);
}

void SimpleCloudSyncEvent::onUploadCommit(int) { }

void SimpleCloudSyncEvent::onUploadStop(int kind)
{
    call(callUploadStop, kind);
}

void SimpleCloudSyncEvent::onSyncSuccess()
{
    call(callSyncSuccess);
}

void SimpleCloudSyncEvent::onSyncFail(const QString &title, const QString &message)
{
    call(callSyncFail, title, message);
}

void SimpleCloudSyncEvent::onSyncFinish()
{
    call(callSyncFinish);
}

void SimpleCloudSyncEvent::onSequenceChange(std::int64_t sequence)
{
    call(callSequenceChange, sequence);
}

void SimpleCloudSyncEvent::onServiceConnect(bool connected)
{
    call(callServiceConnect, connected);
}
