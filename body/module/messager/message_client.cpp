/*
 * Turns the events of one MqttLink into a stored connection state, log lines and subscriber
 * callbacks. build() wires the link's signals, connect() runs a single attempt, and
 * changeConnected() passes each outcome to the owner's callback, then to connectedChanged and the
 * subscribers, and finally subscribes the attached topics again. While an attempt runs, the
 * disconnected handler only leaves a mark, which connect() reports after it has cleared
 * _connecting. destroy() is final: from then on connect() throws, isConnected() is false and
 * received messages are dropped.
 */
#include "module/messager/message_client.h"

#include "module/messager/message_subscriber.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QTimer>

namespace {

QString clientFailureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The log's account of why the link is down: the author's text and the libraries' own words (the
// broker's reason, when it refused).
QString failureLine(const QString &failure, const MqttStatus &status)
{
    // MQTT 5 reason codes from 0x80 up are failures, so 0x87 yields reasonName(), while code 0
    // falls back to failureDetail. If the chosen text is empty, the failure is returned without
    // brackets.
    const QString detail = status.reasonCode >= 0x80 ? status.reasonName() : status.failureDetail;
    return detail.isEmpty() ? failure : failure + QStringLiteral("（") + detail + QStringLiteral("）");
}

} // namespace

// A client must be owned by a shared_ptr, because connect() and subscribe() call
// shared_from_this(), which throws without one. The private constructor enforces this.
std::shared_ptr<MessageClient> MessageClient::create(Options options)
{
    // Deleted in a later turn: the last owner may let go while the link is delivering a notification.
    return std::shared_ptr<MessageClient>(
        new MessageClient(std::move(options)), [](MessageClient *client) { client->deleteLater(); });
}

MessageClient::MessageClient(Options options)
    : _options(std::move(options))
{
    build();
}

MessageClient::~MessageClient() = default;

void MessageClient::build()
{
    MqttLink::Settings settings;
    settings.host = _options.host;
    settings.port = _options.port;
    settings.clientId = _options.clientId;
    settings.tls = _options.tls;
    settings.caFile = _options.caFile;
    // The link is a child of this object, so QObject deletes it together with the client and the
    // destructor has nothing to release.
    _link = new MqttLink(std::move(settings), this);
    QObject::connect(_link, &MqttLink::connected, this, [this] {
        log(QStringLiteral("消息服务::[回调]已连接 isConnected:true status:") + _link->status().text());
        // Cleared before the change is announced, so listeners that read lastFailure() find it
        // empty.
        _lastFailure.clear();
        changeConnected(true);
    });
    QObject::connect(_link, &MqttLink::disconnected, this, [this] {
        log(QStringLiteral("消息服务::[回调]已断开 isConnected:false status:") + _link->status().text());
        // A live connection the network ended (an attempt's end is told by connect()).
        const MqttStatus status = _link->status();
        // Holds only when a connection was up, no attempt is running and the status reports a
        // failure. A close without a failure leaves _lastFailure as it was.
        if (!_connecting && _connected.value_or(false) && status.failure) {
            _lastFailure = QStringLiteral("推送连接中断：") + status.failureText();
            CommonLog::logWarn(QStringLiteral("MessageClient#disconnected:") + status.text()
                + QLatin1Char(' ') + failureLine(_lastFailure, status));
        }
        // The end of a failed attempt is told once the attempt itself is over, so that a reconnect
        // it causes is not taken for the attempt still running.
        if (_connecting)
            _disconnectedWhileConnecting = true;
        else
            changeConnected(false);
    });
    QObject::connect(_link, &MqttLink::subscribed, this, &MessageClient::handleSubscribed);
    QObject::connect(_link, &MqttLink::unsubscribed, this,
        [this](const QString &topic) { log(QStringLiteral("消息服务::取消订阅主题\n") + topic); });
    QObject::connect(_link, &MqttLink::messageReceived, this, &MessageClient::handleReceiveMessage);
    QObject::connect(_link, &MqttLink::published, this, [this](int packetId, const QString &topic, int qos) {
        log(QStringLiteral("消息服务::确认消息 id:%1 topic:%2 Qos:%3").arg(packetId).arg(topic).arg(qos));
    });
}

void MessageClient::log(const QString &line) const
{
    if (_options.logger)
        _options.logger(line);
}

QCoro::Task<void> MessageClient::connect()
{
    if (_destroyed)
        throw AppException(QStringLiteral("消息客户端销毁后不能再尝试连接"));
    if (isConnected() || _connecting)
        co_return;
    // The coroutine outlives the call while it waits for the link. This reference keeps the client
    // alive until it ends, even if each other owner lets go; otherwise the code after the wait
    // would use freed members.
    const auto keep = shared_from_this();
    // Set before the wait, so a second call returns at once and the disconnected handler knows to
    // leave its report to this attempt.
    _connecting = true;
    const QString password = _options.passwordGetter ? _options.passwordGetter() : QString();
    log(QStringLiteral("消息服务::执行连接 host:%1 port:%2 clientId:%3 username:%4")
            .arg(_options.host)
            .arg(_options.port)
            .arg(_options.clientId, _options.userName));
    try {
        auto attempt = _link->connect(_options.userName, password);
        co_await std::move(attempt);
    } catch (const MqttLinkError &error) {
        const QString kind = error.kind() == MqttLinkError::Kind::socket ? QStringLiteral("Socket异常 ")
                                                                         : QStringLiteral("客户端异常 ");
        log(QStringLiteral("消息服务::连接异常：") + kind + clientFailureText(error));
        // No socket was opened, so no disconnected notification comes: the end is told here.
        _disconnectedWhileConnecting = true;
    } catch (const std::exception &error) {
        log(QStringLiteral("消息服务::连接异常：") + clientFailureText(error));
        // The mark is a flag, so an attempt that both throws and raises a disconnected
        // notification is still reported once.
        _disconnectedWhileConnecting = true;
    }
    // If destroy() was called during the wait, the outcome is neither logged nor stored as a
    // failure.
    if (!_destroyed) {
        const MqttStatus status = _link->status();
        // Success is read from the link's status, not from the lack of an exception: an attempt
        // that returned normally can still count as failed.
        if (status.isConnected()) {
            log(QStringLiteral("消息服务::连接成功 code:") + status.reasonName());
        } else {
            _lastFailure = QStringLiteral("推送连接失败：") + status.failureText();
            log(QStringLiteral("消息服务::连接失败 status:") + status.text() + QLatin1Char(' ')
                + _lastFailure);
            CommonLog::logError(QStringLiteral("MessageClient#connect:") + status.text() + QLatin1Char(' ')
                + failureLine(_lastFailure, status));
            // Called while _connecting is still true, so a disconnected notification raised inside
            // this call is marked and told once below.
            _link->disconnect();
        }
    }
    _connecting = false;
    // Read and cleared before the callback runs, because the callback may start a new attempt that
    // needs the mark for itself.
    if (std::exchange(_disconnectedWhileConnecting, false))
        changeConnected(false);
}

void MessageClient::disconnect()
{
    // No state is stored here; it changes when the link's disconnected signal arrives.
    _link->disconnect();
}

void MessageClient::destroy()
{
    if (_destroyed)
        return;
    // Set first, so anything called from here on sees isConnected() false and cannot start a
    // connection.
    _destroyed = true;
    // Dropped before the link closes, so the owner does not take this end for a lost connection
    // and reconnect.
    _options.connectivity = nullptr;
    _link->disconnect();
    // The subscribers hear the end now, before they are let go.
    if (_connected.value_or(false))
        changeConnected(false);
    // The client owns its subscribers and each subscriber owns its client, a cycle that would keep
    // both alive; emptying the list breaks it. Moving the list out first also lets a callback
    // touch _subscribers without disturbing the loop.
    const auto subscribers = std::move(_subscribers);
    _subscribers.clear();
    for (const auto &entry : subscribers) {
        try {
            entry.second->onDisconnect();
        } catch (const std::exception &error) {
            log(QStringLiteral("消息服务::_onDisconnect:") + clientFailureText(error));
        }
    }
    // The owner's logger goes with the owner: the client may live on for a publish still in flight,
    // and the link's late events (its acknowledgement) must not reach an owner that is gone.
    _options.logger = nullptr;
}

void MessageClient::subscribe(const std::shared_ptr<MessageSubscriber> &subscriber)
{
    // Compares the filter text only, so "a/+" and "a/b" may both be attached. A duplicate throws
    // before anything has changed.
    for (const auto &entry : _subscribers) {
        if (entry.first == subscriber->topic())
            throw AppException(QStringLiteral("请勿重复订阅：") + subscriber->topic());
    }
    subscriber->setClient(shared_from_this());
    _subscribers.emplace_back(subscriber->topic(), subscriber);
    // Without a connection nothing is sent now; changeConnected(true) subscribes the whole list
    // later.
    if (isConnected())
        _link->subscribe(subscriber->topic(), MessageSubscriber::subscriptionOptions());
}

void MessageClient::unsubscribe(const std::shared_ptr<MessageSubscriber> &subscriber)
{
    // Looks for the topic text, not the object.
    const auto it = std::find_if(_subscribers.begin(), _subscribers.end(),
        [&subscriber](const auto &entry) { return entry.first == subscriber->topic(); });
    if (it != _subscribers.end()) {
        _subscribers.erase(it);
        if (isConnected())
            _link->unsubscribe(subscriber->topic());
    }
    // Done even when the topic was not attached. This may release the last reference to the
    // client, but deletion waits for the event loop, so returning from here is still valid.
    subscriber->setClient(nullptr);
}

int MessageClient::publish(const QString &topic, const QByteArray &payload, int qos, quint32 messageId)
{
    int packetId = 0;
    try {
        packetId = _link->publish(topic, payload, qos);
    } catch (const MqttLinkError &error) {
        // Link errors are rethrown as AppException, the type that MessageSender's own checks throw
        // too.
        throw AppException(QStringLiteral("无法投递消息，原因：") + clientFailureText(error));
    }
    log(QStringLiteral("消息服务::发布消息 id:%1 topic:%2 messageId:%3 qos:%4")
            .arg(packetId)
            .arg(topic)
            .arg(messageId)
            .arg(qos));
    return packetId;
}

void MessageClient::changeConnected(bool value)
{
    // A notification that arrives while the last owner lets go changes nothing.
    const auto keep = weak_from_this().lock();
    if (!keep)
        return;
    // The state is stored before the owner hears it, so a reconnect it starts sees the link down.
    const bool changed = _connected != value;
    _connected = value;
    if (_options.connectivity)
        _options.connectivity(value);
    // _connected is empty until the first report, so even a first false counts as a change. A
    // false after a false, such as a second failed attempt, reaches the connectivity callback but
    // goes no further.
    if (!changed)
        return;
    emit connectedChanged(value);
    // A copy, because a callback may attach or detach subscribers and so invalidate iterators of
    // the live list.
    const auto subscribers = _subscribers;
    for (const auto &entry : subscribers) {
        try {
            entry.second->onConnectivity(value);
        } catch (const std::exception &error) {
            log(QStringLiteral("消息服务::_changeConnected:") + clientFailureText(error));
        }
    }
    // _destroyed is tested again because one of the callbacks above may have called destroy().
    if (!value || _destroyed)
        return;
    _link->forgetSubscriptions();
    // Walks the copy: a subscriber attached by a callback above was already sent by subscribe(),
    // as _connected was true by then.
    for (const auto &entry : subscribers) {
        if (!_link->status().isConnected())
            break;
        try {
            _link->subscribe(entry.first, MessageSubscriber::subscriptionOptions());
        } catch (const std::exception &error) {
            log(QStringLiteral("消息服务::_changeConnected:") + clientFailureText(error));
            // After one failure the remaining topics are not tried; they wait for the next change
            // to connected.
            break;
        }
    }
}

std::shared_ptr<MessageSubscriber> MessageClient::subscriberOf(const QString &topic) const
{
    // An exact topic wins over wildcards, whatever the order of attachment. With "a/+" attached
    // before "a/b", a message on "a/b" goes to the second and one on "a/c" to the first. Among
    // wildcards the earliest attached wins, and null means nobody takes the message.
    for (const auto &entry : _subscribers) {
        if (entry.first == topic)
            return entry.second;
    }
    for (const auto &entry : _subscribers) {
        if (MessageSubscriber::filterMatches(entry.first, topic))
            return entry.second;
    }
    return nullptr;
}

void MessageClient::handleReceiveMessage(const MqttMessage &message)
{
    const auto keep = weak_from_this().lock();
    if (_destroyed || !keep)
        return;
    // Holding a shared_ptr here keeps the subscriber alive even if it detaches itself inside
    // onReceive().
    const auto subscriber = subscriberOf(message.topic);
    if (!subscriber)
        return;
    try {
        // The payload is passed by value, so the subscriber can strip the id from its own copy.
        const quint32 messageId = subscriber->onReceive(message.topic, message.payload);
        log(QStringLiteral("消息服务::收到消息 id:%1 topic:%2 messageId:%3 header:qos=%4 retain=%5")
                .arg(message.packetId)
                .arg(message.topic)
                .arg(messageId)
                .arg(message.qos)
                .arg(message.retain));
    } catch (const std::exception &error) {
        // Bad input from the broker: one line, and the connection goes on.
        CommonLog::logWarn(QStringLiteral("消息服务::_onHandleMessage:") + clientFailureText(error)
            + QStringLiteral(" topic:") + message.topic);
    }
}

void MessageClient::handleSubscribed(const QString &topic, bool ok)
{
    if (ok) {
        log(QStringLiteral("消息服务::主题订阅成功\n") + topic);
    } else {
        log(QStringLiteral("消息服务::主题订阅失败\n") + topic);
        CommonLog::logError(QStringLiteral("MessageClient#_onSubscribeFail:") + topic);
    }
    // Copied because onSubscribe() may change the list. A refused subscriber stays attached and is
    // tried again at the next connection.
    const auto subscribers = _subscribers;
    for (const auto &entry : subscribers) {
        if (entry.first != topic)
            continue;
        try {
            entry.second->onSubscribe(ok);
        } catch (const std::exception &error) {
            log(QStringLiteral("消息服务::_onSubscribe:") + clientFailureText(error));
        }
    }
}
