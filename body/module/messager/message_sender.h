#pragma once

#include <QByteArray>
#include <QString>

class MessageSubscriber;

// Publishes through the client of one subscriber.
class MessageSender
{
public:
    enum class Qos { atMostOnce = 0, atLeastOnce = 1, exactlyOnce = 2 };

    explicit MessageSender(MessageSubscriber &subscriber);

    // Frames the id before the body and publishes with the retain flag clear. Throws AppException
    // "无法投递消息，原因：订阅未关联客户端" (not attached), "…客户端未连接服务" (connection down) or
    // "…订阅未成功" (the subscription was not acknowledged).
    void sendRawMessage(const QString &topic, quint32 id, const QByteArray &body, Qos qos = Qos::atMostOnce);

private:
    MessageSubscriber &_subscriber;
};
