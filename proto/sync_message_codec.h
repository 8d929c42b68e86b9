#pragma once

#include "sync_messages.pb.h"

#include <QByteArray>

using SyncCommit = corvane::sync::SyncCommit;
using SyncRequest = corvane::sync::SyncRequest;
using SyncResponse = corvane::sync::SyncResponse;

// The instant-sync messages as the push connection carries them. decode throws AppException for
// bytes that are no such message.
class SyncMessageCodec
{
public:
    template<typename Message> static Message decode(const QByteArray &bytes)
    {
        Message message;
        if (!message.ParseFromArray(bytes.constData(), int(bytes.size())))
            failDecode();
        return message;
    }

    template<typename Message> static QByteArray encode(const Message &message)
    {
        const std::string bytes = message.SerializeAsString();
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }

private:
    [[noreturn]] static void failDecode();
};
