/*
 * Works through the MessageLite base class, so the same two functions serve any generated message
 * type, with lengths passed explicitly because the bytes may contain zeros.
 */
#include "proto_bytes.h"

#include <google/protobuf/message_lite.h>

QByteArray ProtoBytes::encode(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool ProtoBytes::parse(const QByteArray &bytes, google::protobuf::MessageLite &message)
{
    return message.ParseFromArray(bytes.constData(), int(bytes.size()));
}
