/*
 * Checks that the subscriber is attached, connected and acknowledged, in that order, then sends id
 * and body as one payload through its client.
 */
#include "module/messager/message_sender.h"

#include "module/messager/message_client.h"
#include "module/messager/message_framing.h"
#include "module/messager/message_subscriber.h"
#include "util/app_exception.h"

MessageSender::MessageSender(MessageSubscriber &subscriber)
    : _subscriber(subscriber)
{ }

void MessageSender::sendRawMessage(const QString &topic, quint32 id, const QByteArray &body, Qos qos)
{
    const auto &client = _subscriber.client();
    if (!client)
        throw AppException(QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
    if (!client->isConnected())
        throw AppException(QStringLiteral("无法投递消息，原因：客户端未连接服务"));
    if (!_subscriber.isSubscribed())
        throw AppException(QStringLiteral("无法投递消息，原因：订阅未成功"));
    QByteArray payload;
    // Room for the id and the body in one allocation: 14 bytes for a body of 10.
    payload.reserve(4 + body.size());
    writeAppendInt(id, payload);
    payload.append(body);
    client->publish(topic, payload, int(qos), id);
}
