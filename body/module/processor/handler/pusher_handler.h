#pragma once

#include "module/processor/handler.h"

#include <QByteArray>

#include <functional>

// "Pusher": the worker's instant-sync messages over the push connection, and the number of the
// account's online devices.
class PusherHandler : public Handler
{
public:
    struct Services
    {
        // Publishes the framed message (to the server-bound topic with toServer) for the account
        // uid; fails with "推送服务离线" while the connection is down, and when the connection is
        // another account's. Absent until the push connection is built.
        std::function<QCoro::Task<void>(bool toServer, qint64 messageId, QByteArray bytes, qint64 uid)>
            sendSyncData;
        // -1 until the first device-status push arrived.
        std::function<qint64()> onlineDeviceCount;
    };

    explicit PusherHandler(Services services);

    QString name() const override { return QStringLiteral("Pusher"); }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;

private:
    Services _services;
};
