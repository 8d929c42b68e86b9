#pragma once

#include "tool/tasks/task_call.h"

#include <QByteArray>
#include <QtGlobal>

// "Pusher": the worker's instant-sync messages over the push connection, and the number of the
// account's online devices.
struct PusherCalls
{
    static constexpr CallName service = "Pusher";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    // Publishes the framed message (to the server-bound topic with toServer) for the account uid.
    using SendSyncData
        = Call<"sendSyncData", void(bool toServer, qint64 messageId, QByteArray bytes, qint64 uid)>;
    // -1 until the first device-status push arrived.
    using OnlineDeviceCount = Call<"onlineDeviceCount", qint64()>;

    using All = CallList<SendSyncData, OnlineDeviceCount>;
};
