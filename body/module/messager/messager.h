#pragma once

#include "module/messager/message_session.h"
#include "module/messager/push_receiver.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppClock;
class MessageClient;
class NetworkStatus;
class Scheduler;

// The push connection of the signed-in account: builds one MessageClient per online(), keeps the
// account's push receiver on it and decides reconnects: once at once, then after 2, 4 … 128 seconds;
// a refused login (not authorised, 0x87) refreshes the short token once and tries again. UI thread
// only; the worker reaches it through the "Pusher" tasks.
class Messager : public QObject
{
    Q_OBJECT

public:
    // What the connection reads and asks outside itself; the program's own ones in standard().
    // A connection without the channel, the network state, the debug flag, the toasts or the token
    // refresh (a test's) reaches no address, counts the network as up, logs nothing, tells nothing
    // and reconnects without a new token.
    struct Services : HookBag
    {
        Services()
            : HookBag("Messager::Services")
        {
            nest(receiver);
        }

        // "host:port"; a "mqtts://" (or "ssl://") prefix asks for TLS.
        Required<QString()> channel {this, "channel"};
        Required<qint64()> uid {this, "uid"};
        // The password of every connect attempt; never logged.
        Required<QString()> sToken {this, "sToken"};
        Required<QString()> clientId {this, "clientId"};
        Required<QString()> deviceId {this, "deviceId"};
        Required<QCoro::Task<void>()> refreshSToken {this, "refreshSToken"};
        // True while the platform reports no network.
        Required<bool()> networkDown {this, "networkDown"};
        Required<bool()> debug {this, "debug"};
        Required<void(const QString &text)> toast {this, "toast"};
        // Whether an address without "mqtts://" may be reached over plain TCP (a loopback test
        // deployment). Empty: no, TLS is used for it as well.
        Optional<bool()> allowPlainTcp {this, "allowPlainTcp", [] { return false; }};
        // A CA file for TLS in place of the system's certificates. Empty: the system's.
        Optional<QString()> caFile {this, "caFile", [] { return QString(); }};
        // The system's when null.
        Scheduler *scheduler = nullptr;
        const AppClock *clock = nullptr;
        PushReceiver::Services receiver;

        static Services standard();
    };

    // The CONNACK reason codes: a bad user name or password, and not authorised (the only one that
    // refreshes the short token).
    static constexpr int badUserNameOrPassword = 0x86;
    static constexpr int notAuthorized = 0x87;

    // The longest wait between two attempts, as a power of two seconds.
    static constexpr int maxBackoffExponent = 7;

    // The program's instance, made on first use; it follows the platform's network reports.
    static Messager &instance();

    explicit Messager(Services services, QObject *parent = nullptr);
    ~Messager() override;

    // (Re)builds the account's connection and starts connecting; failures are logged and shown.
    void online();
    // A connect the author asked for, with a toast telling the state.
    QCoro::Task<void> connect();
    // Back in the foreground: connect when neither connected nor connecting.
    void onForeground();
    // A session on the live connection, waiting while a connect runs; "未连接消息服务" without one.
    QCoro::Task<MessageSession> createSession();
    bool isConnected() const;
    bool isConnecting() const;
    // Why the connection is down, in the author's words ("推送连接失败：TLS握手失败"); empty while it
    // is up, before an attempt ended and without a connection.
    QString failureText() const;
    // Drops the connection (sign-out, program end).
    void destroy();
    // A network report of the platform; the first one after construction is ignored.
    void onNetworkChange(const NetworkStatus &status);

    const std::shared_ptr<MessageClient> &client() const { return _client; }
    const std::shared_ptr<PushReceiver> &receiver() const { return _receiver; }
    // -1 when idle, then one more for every failed attempt in a row.
    int retryCount() const { return _retry; }

private:
    void attemptConnect();
    QCoro::Task<void> onConnect(bool connected);
    QCoro::Task<void> checkNotAuthorized();
    void cancelConnectTimer();
    void printLog(const QString &text) const;

    Services _services;
    std::shared_ptr<MessageClient> _client;
    std::shared_ptr<PushReceiver> _receiver;
    bool _firstNetworkEvent = true;
    std::optional<quint64> _reconnectTimer;
    int _retry = -1;
    bool _refreshingToken = false;
};
