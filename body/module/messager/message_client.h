#pragma once

#include "module/messager/mqtt_link.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MessageSubscriber;

// One MQTT 5 connection of the account with its subscriptions. It connects only when asked (the owner
// decides reconnects), subscribes every attached subscriber again after each connection and hands
// each received message to the subscriber of its topic. UI thread only. Made through create(); the
// last owner's release deletes it in a later turn of the event loop.
class MessageClient
    : public QObject
    , public std::enable_shared_from_this<MessageClient>
{
    Q_OBJECT

public:
    struct Options
    {
        QString host;
        int port = 0;
        QString clientId;
        QString userName;
        // Read at every connect attempt; never logged.
        std::function<QString()> passwordGetter;
        // Detailed lines, only in debug runs.
        std::function<void(const QString &line)> logger;
        // Every connected and disconnected notification, also when the state did not change.
        std::function<void(bool connected)> connectivity;
        bool tls = false;
        QString caFile;
    };

    static std::shared_ptr<MessageClient> create(Options options);
    ~MessageClient() override;

    // Connects unless connected or connecting; failures are logged, never raised, except after
    // destroy(): "消息客户端销毁后不能再尝试连接".
    QCoro::Task<void> connect();
    // Ends the connection or the attempt in progress; a disconnected change follows when the state
    // was connected.
    void disconnect();
    // Once: no further connects, the connectivity callback dropped, every subscriber told and removed.
    void destroy();

    // Attaches the subscriber and subscribes it now when connected, else at the next connection.
    // Throws "请勿重复订阅：<topic>" when its topic is attached already.
    void subscribe(const std::shared_ptr<MessageSubscriber> &subscriber);
    // Removes the subscriber's topic (unsubscribing at the broker when connected) and detaches it.
    void unsubscribe(const std::shared_ptr<MessageSubscriber> &subscriber);
    // Publishes a framed payload; returns the packet id. `messageId` is for the log line only.
    int publish(const QString &topic, const QByteArray &payload, int qos, quint32 messageId);

    MqttStatus getConnectionStatus() const { return _link->status(); }
    // Why the link is down, in the author's words ("推送连接失败：TLS握手失败"); empty while it is up
    // and before the first attempt ended.
    const QString &lastFailure() const { return _lastFailure; }
    bool isConnected() const { return !_destroyed && _connected.value_or(false); }
    bool isConnecting() const { return _connecting; }
    bool isDestroyed() const { return _destroyed; }
    const QString &host() const { return _options.host; }
    int port() const { return _options.port; }

signals:
    // One event per change of the connected state.
    void connectedChanged(bool connected);

private:
    explicit MessageClient(Options options);

    void build();
    void log(const QString &line) const;
    void changeConnected(bool value);
    void handleReceiveMessage(const MqttMessage &message);
    void handleSubscribed(const QString &topic, bool ok);
    std::shared_ptr<MessageSubscriber> subscriberOf(const QString &topic) const;

    Options _options;
    MqttLink *_link = nullptr;
    std::vector<std::pair<QString, std::shared_ptr<MessageSubscriber>>> _subscribers;
    std::optional<bool> _connected;
    bool _connecting = false;
    bool _disconnectedWhileConnecting = false;
    bool _destroyed = false;
    QString _lastFailure;
};
