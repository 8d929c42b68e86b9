#pragma once

#include "proto_bytes.h"
#include "spelling_messages.pb.h"

#include <QByteArray>

namespace spellingpb = corvane::spelling;

// The word-race messages as the push connection carries them: the message ids, and the bodies
// written and read. decode throws AppException for bytes that are no such message.
class SpellingCodec : public ProtoBytes
{
public:
    enum Id : quint32 {
        error = 1000,
        syncGame = 1001,
        eventJoin = 1002,
        eventReconnect = 1003,
        eventProfile = 1004,
        eventRoom = 1005,
        eventAutoStart = 1006,
        eventAutoStartFail = 1007,
        eventCondition = 1008,
        eventPrepare = 1009,
        eventRemind = 1010,
        eventOwner = 1011,
        eventLeave = 1012,
        eventAsPlayer = 1013,
        eventClearing = 1014,
        online = 1101,
        opSync = 1102,
        opRoom = 1103,
        opAutoStart = 1104,
        opCondition = 1105,
        opKick = 1107,
        opTransferOwner = 1108,
        opPrepare = 1109,
        opRemind = 1110,
        opStart = 1111,
        opLeave = 1112,
        recordWord = 1200,
        chatWithdraw = 1300,
        chatSystem = 1310,
        chatPlayer = 1320,
    };

    template<typename Message> static Message decode(quint32 id, const QByteArray &bytes)
    {
        Message message;
        if (!parse(bytes, message))
            failDecode(id);
        return message;
    }

private:
    [[noreturn]] static void failDecode(quint32 id);
};
