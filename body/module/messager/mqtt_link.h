#pragma once

#include "tool/device/network_failure.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

struct mosquitto;
struct ssl_ctx_st;
class QSocketNotifier;

// One message as the broker delivered it.
struct MqttMessage
{
    QString topic;
    QByteArray payload;
    int qos = 0;
    int packetId = 0;
    bool retain = false;
};

// The link's state, the reason code of the last CONNACK (0 before any) and what ended the last
// attempt or connection on the network's side.
struct MqttStatus
{
    enum class State { disconnected, connecting, connected };
    State state = State::disconnected;
    int reasonCode = 0;
    // The network's failure that ended the last attempt or connection (refused, TLS …); none while
    // connected and after an end that was asked for or answered.
    std::optional<NetworkFailure::Kind> failure;
    // The libraries' own words for that failure, for the log (one line, bounded).
    QString failureDetail;

    bool isConnected() const { return state == State::connected; }
    // "connected", "connecting" or "disconnected", a blank and the reason code in hex ("0x87").
    QString text() const;
    // The reason code's name ("Success", "Not authorized" …).
    QString reasonName() const;
    // Why an attempt did not connect, in the author's words: the broker's refusal, the network's
    // failure, or no answer ("TLS握手失败", "用户名或密码错误" …).
    QString failureText() const;
};

// The library refused a call (no connection, bad topic, socket error); the text names the cause.
class MqttLinkError : public std::runtime_error
{
public:
    // Whether the client refused (not connected, bad argument) or the network did (socket, lookup,
    // TLS).
    enum class Kind { client, socket };

    explicit MqttLinkError(const std::string &what, Kind kind = Kind::client)
        : std::runtime_error(what)
        , _kind(kind)
    { }
    Kind kind() const noexcept { return _kind; }

private:
    Kind _kind;
};

// One MQTT 5 client of libmosquitto, driven from the event loop of the thread that made it: a socket
// notifier on the library's socket and a one-second timer for keep-alive. The library runs no thread
// of its own and never reconnects by itself. Every notification below is emitted in a later turn of
// the event loop, never from inside the library, so a handler may call back into the link.
class MqttLink : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString host;
        int port = 0;
        QString clientId;
        // TLS with the system's certificates (or caFile when given), checking the host name.
        bool tls = false;
        QString caFile;
        int keepAliveSeconds = 40;
    };

    // Subscription options as MQTT 5 packs them: QoS in the low bits plus these flags.
    static constexpr int noLocal = 0x04;
    static constexpr int retainAsPublished = 0x08;
    static constexpr int sendRetainNever = 0x20;

    explicit MqttLink(Settings settings, QObject *parent = nullptr);
    ~MqttLink() override;

    const Settings &settings() const { return _settings; }
    MqttStatus status() const { return _status; }

    // Connects with Clean Start and completes when the broker answered (status() tells how) or the
    // attempt ended without an answer. Throws MqttLinkError when the attempt cannot start.
    QCoro::Task<void> connect(QString userName, QString password);
    // Ends the connection, or the attempt in progress; always followed by disconnected().
    void disconnect();
    // Return the packet id; throw MqttLinkError when the library refuses.
    int subscribe(const QString &topic, int qosAndOptions);
    int unsubscribe(const QString &topic);
    int publish(const QString &topic, const QByteArray &payload, int qos);
    // Forgets the subscriptions still waiting for their acknowledgement.
    void forgetSubscriptions();

signals:
    void connected();
    void disconnected();
    void subscribed(const QString &topic, bool ok);
    void unsubscribed(const QString &topic);
    void messageReceived(const MqttMessage &message);
    void published(int packetId, const QString &topic, int qos);
    // The broker answered the connect, or the attempt ended without an answer.
    void attemptEnded();

private:
    friend struct MqttLinkCallbacks;

    void setUp();
    void watchSocket();
    void unwatchSocket();
    // Follows a library call: handles a lost socket and whether there is something to write.
    void afterLoop();
    // Follows a read or write step of the library with its result.
    void afterIo(int rc);
    void onReadable();
    void onWritable();
    void onTick();
    void post(std::function<void()> event);
    void handleConnack(int reasonCode);
    void handleDisconnect();
    // Keeps what ended the connection (a library result and errno) for the disconnect that follows;
    // the first one told wins until the next attempt.
    void noteEnd(int rc, int error);
    // Ends the attempt or connection as the library's disconnect report would, on a fresh library
    // state for the next one.
    void endAttempt(int rc, int error);
    // Ends an attempt whose socket never connected; true when it did.
    bool endIfNeverConnected();
    // What a library result and errno say of the network, and the words for the log.
    NetworkFailure::Kind endKind(int rc, int error) const;
    QString endDetail(int rc, int error) const;
    // A failure before the attempt could start, kept in the status.
    MqttLinkError failed(NetworkFailure::Kind kind, const QString &detail);

    struct SslContextFree
    {
        void operator()(ssl_ctx_st *context) const;
    };

    Settings _settings;
    // The host's name for the certificate check and SNI (the library is given its address).
    QByteArray _tlsHost;
    // Outlives the library's handle, which holds a reference of its own.
    std::unique_ptr<ssl_ctx_st, SslContextFree> _sslContext;
    mosquitto *_mosq = nullptr;
    int _watchedSocket = -1;
    QSocketNotifier *_readNotifier = nullptr;
    QSocketNotifier *_writeNotifier = nullptr;
    QTimer _tick;
    MqttStatus _status;
    // What ended the connection, as the library told it, until the disconnect is handled.
    std::optional<std::pair<int, int>> _end;
    // The library's last error line (OpenSSL's among them), for the failure's detail.
    QString _libraryError;
    bool _handshakeDone = false;
    // The errno a connect that failed at once left (refused, unreachable), else 0.
    int _connectError = 0;
    bool _attempting = false;
    bool _tcpPending = false;
    // One more for every connect attempt.
    quint64 _generation = 0;
    // One more for every host lookup and every disconnect: a lookup that ends after either is dropped.
    quint64 _lookups = 0;
    QHash<int, QString> _pendingSubscribe;
    QHash<int, QString> _pendingUnsubscribe;
    QHash<int, QPair<QString, int>> _pendingPublish;
};
