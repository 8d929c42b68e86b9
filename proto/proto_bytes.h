#pragma once

#include <QByteArray>

namespace google::protobuf {
class MessageLite;
}

// Protocol Buffers messages to and from the bytes the push connection carries.
class ProtoBytes
{
public:
    static QByteArray encode(const google::protobuf::MessageLite &message);

protected:
    // False when the bytes are no such message.
    static bool parse(const QByteArray &bytes, google::protobuf::MessageLite &message);
};
