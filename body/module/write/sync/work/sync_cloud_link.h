#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>

// What the cloud driver on the worker asks of the UI thread: the network and the push link, the
// account's membership values for an instant package, the publisher of the push link and the
// author's toasts. The program answers through the worker's task bridge.
class SyncCloudLink
{
public:
    struct Account
    {
        std::int64_t vipType = 1;
        std::int64_t cloudSize = 0;
    };

    virtual ~SyncCloudLink() = default;

    virtual QCoro::Task<bool> isNetworkConnected() = 0;
    // Whether the push link is up.
    virtual QCoro::Task<bool> isSyncConnected() = 0;
    // Publishes on the service topic (toServer) or the devices' topic of the account uid; fails with
    // the publisher's text error, also when the push link belongs to another account.
    virtual QCoro::Task<> sendSyncData(bool toServer, int id, QByteArray bytes, std::int64_t uid) = 0;
    // The account's online devices from the last device-status push; -1 before any.
    virtual QCoro::Task<int> onlineDeviceCount() = 0;
    virtual QCoro::Task<Account> account() = 0;
    virtual void showInfo(const QString &message) = 0;
};
