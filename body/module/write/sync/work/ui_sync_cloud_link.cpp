/*
 * Turns each question into a UI-thread task and keeps nothing between calls. Where the task
 * already has the right result type it is returned as it is; otherwise the method awaits it and
 * converts or combines the answers.
 */
#include "module/write/sync/work/ui_sync_cloud_link.h"

#include "module/processor/ui_calls/account_calls.h"
#include "module/processor/ui_calls/biz_calls.h"
#include "module/processor/ui_calls/pusher_calls.h"
#include "tool/tasks/detach_logged.h"
#include "tool/tasks/frame_biz_calls.h"
#include "tool/tasks/ui_call.h"
#include "util/message_text.h"

QCoro::Task<bool> UiSyncCloudLink::isNetworkConnected()
{
    return callUi<FrameBizCalls::IsConnected>();
}

QCoro::Task<bool> UiSyncCloudLink::isSyncConnected()
{
    return callUi<BizCalls::IsSyncConnected>();
}

QCoro::Task<> UiSyncCloudLink::sendSyncData(bool toServer, int id, QByteArray bytes, std::int64_t uid)
{
    return callUi<PusherCalls::SendSyncData>(toServer, qint64(id), std::move(bytes), qint64(uid));
}

QCoro::Task<int> UiSyncCloudLink::onlineDeviceCount()
{
    auto asking = callUi<PusherCalls::OnlineDeviceCount>();
    const qint64 count = co_await std::move(asking);
    // Narrowed from 64 bits to int; the -1 that stands for no push yet survives this.
    co_return int(count);
}

QCoro::Task<SyncCloudLink::Account> UiSyncCloudLink::account()
{
    // Both questions are put before the first wait, so the second does not depend on the first
    // being answered.
    auto vip = callUi<AccountCalls::VipTypeValue>();
    auto space = callUi<AccountCalls::SulCloudSize>();
    const qint64 vipType = co_await std::move(vip);
    const qint64 cloudSize = co_await std::move(space);
    co_return Account {vipType, cloudSize};
}

void UiSyncCloudLink::showInfo(const QString &message)
{
    // The interface returns nothing to await, so the task is detached and the caller never learns
    // its outcome.
    detachLogged(callUi<FrameBizCalls::ShowInfo>(message_text::from(message)),
        QStringLiteral("UiSyncCloudLink.showInfo"));
}
