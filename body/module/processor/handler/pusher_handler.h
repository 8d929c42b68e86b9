#pragma once

#include "module/processor/handler.h"
#include "util/hook_bag.h"

#include <QByteArray>

// "Pusher" (PusherCalls): the worker's instant-sync messages over the push connection, and the
// number of the account's online devices.
class PusherHandler : public Handler
{
public:
    // The program fills both; a worker without a push connection (a test's) answers "推送服务离线"
    // to every message and -1 for the devices.
    struct Services : HookBag
    {
        Services()
            : HookBag("PusherHandler::Services")
        { }

        // Publishes the framed message (to the server-bound topic with toServer) for the account
        // uid; fails with "推送服务离线" while the connection is down, and when the connection is
        // another account's.
        Required<QCoro::Task<void>(bool toServer, qint64 messageId, QByteArray bytes, qint64 uid)>
            sendSyncData {this, "sendSyncData"};
        // -1 until the first device-status push arrived.
        Required<qint64()> onlineDeviceCount {this, "onlineDeviceCount"};
    };

    explicit PusherHandler(Services services);

private:
    Services _services;
};
