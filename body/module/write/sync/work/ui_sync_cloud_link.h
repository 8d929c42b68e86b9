#pragma once

#include "module/write/sync/work/sync_cloud_link.h"

// The cloud driver's questions as tasks of the UI thread's handlers: "Biz" (the network, the push
// link, toasts), "Pusher" (publishing, online devices) and "Master" (the membership values).
class UiSyncCloudLink : public SyncCloudLink
{
public:
    QCoro::Task<bool> isNetworkConnected() override;
    QCoro::Task<bool> isSyncConnected() override;
    QCoro::Task<> sendSyncData(bool toServer, int id, QByteArray bytes, std::int64_t uid) override;
    QCoro::Task<int> onlineDeviceCount() override;
    QCoro::Task<Account> account() override;
    void showInfo(const QString &message) override;
};
