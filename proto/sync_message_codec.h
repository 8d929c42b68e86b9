#pragma once

#include "proto_bytes.h"
#include "sync_messages.pb.h"

#include <QByteArray>

using SyncCommit = corvane::sync::SyncCommit;
using SyncRequest = corvane::sync::SyncRequest;
using SyncResponse = corvane::sync::SyncResponse;

// The instant-sync messages as the push connection carries them. decode throws AppException for
// bytes that are no such message.
class SyncMessageCodec : public ProtoBytes
{
public:
    template<typename Message> static Message decode(const QByteArray &bytes)
    {
        Message message;
        if (!parse(bytes, message))
            failDecode();
        return message;
    }

private:
    [[noreturn]] static void failDecode();
};
