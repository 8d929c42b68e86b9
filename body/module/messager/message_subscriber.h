#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class MessageClient;
class MessageSender;

// One topic subscription on the push connection (QoS 2, No Local, retained messages not sent at
// subscription). Subclasses handle what arrives. Attached to at most one client at a time.
class MessageSubscriber : public std::enable_shared_from_this<MessageSubscriber>
{
public:
    explicit MessageSubscriber(QString topic);
    virtual ~MessageSubscriber();
    MessageSubscriber(const MessageSubscriber &) = delete;
    MessageSubscriber &operator=(const MessageSubscriber &) = delete;

    const QString &topic() const { return _topic; }
    // QoS 2 and the MQTT 5 option flags, as the link subscribes them.
    static int subscriptionOptions();

    // The client it is attached to, or null.
    const std::shared_ptr<MessageClient> &client() const { return _client; }
    void setClient(std::shared_ptr<MessageClient> client) { _client = std::move(client); }
    bool isSubscribed() const { return _subscribed; }

    // Made on first use and kept.
    MessageSender &sender();

    // After every acknowledgement (true) or refusal (false) of this topic's subscription.
    virtual void onSubscribe(bool ok);
    // A message on the topic; returns the message id it carried.
    virtual quint32 onReceive(const QString &topic, QByteArray payload) = 0;
    // Every change of the connection's state.
    virtual void onConnectivity(bool connected) { }
    // The client is being destroyed.
    virtual void onDisconnect() { }

    // MQTT topic matching: "+" is one level, "#" all remaining levels.
    static bool filterMatches(const QString &filter, const QString &topic);

private:
    QString _topic;
    std::shared_ptr<MessageClient> _client;
    std::unique_ptr<MessageSender> _sender;
    bool _subscribed = false;
};
