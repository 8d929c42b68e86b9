#include "module/messager/mqtt_link.h"

#include "tool/tasks/background.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace {

struct LibraryInit
{
    LibraryInit() { mosquitto_lib_init(); }
};

void ensureLibrary()
{
    // Once per process, as the library asks.
    static LibraryInit init;
}

QString errorText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromUtf8(strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// The library's refusal of a call, told apart by where it failed.
MqttLinkError linkError(int rc)
{
    const bool socket
        = rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_EAI || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_TLS;
    return MqttLinkError(
        errorText(rc).toStdString(), socket ? MqttLinkError::Kind::socket : MqttLinkError::Kind::client);
}

// The broker's refusal of a connect (a CONNACK reason code of 0x80 or above), as the author reads it.
QString refusalText(int reasonCode)
{
    switch (reasonCode) {
    case 0x81:
    case 0x82:
        return QStringLiteral("网络协议出错");
    case 0x84:
        return QStringLiteral("推送服务不支持此协议版本");
    case 0x85:
        return QStringLiteral("客户端标识无效");
    case 0x86:
        return QStringLiteral("用户名或密码错误");
    case 0x87:
        return QStringLiteral("未获授权");
    case 0x88:
        return QStringLiteral("推送服务暂不可用");
    case 0x89:
        return QStringLiteral("推送服务繁忙");
    case 0x8A:
        return QStringLiteral("已被禁止连接");
    case 0x8C:
        return QStringLiteral("认证方式无效");
    case 0x9C:
    case 0x9D:
        return QStringLiteral("推送服务已迁移");
    case 0x9F:
        return QStringLiteral("连接过于频繁");
    default:
        return QStringLiteral("推送服务拒绝连接（0x%1）").arg(reasonCode, 2, 16, QLatin1Char('0'));
    }
}

} // namespace

void MqttLink::SslContextFree::operator()(ssl_ctx_st *context) const
{
    SSL_CTX_free(context);
}

QString MqttStatus::reasonName() const
{
    return QString::fromUtf8(mosquitto_reason_string(reasonCode));
}

QString MqttStatus::text() const
{
    const char *word = state == State::connected ? "connected"
        : state == State::connecting             ? "connecting"
                                                 : "disconnected";
    return QStringLiteral("%1 0x%2").arg(QLatin1String(word)).arg(reasonCode, 2, 16, QLatin1Char('0'));
}

QString MqttStatus::failureText() const
{
    if (reasonCode >= 0x80)
        return refusalText(reasonCode);
    if (failure)
        return NetworkFailure::text(*failure);
    return QStringLiteral("推送服务未应答");
}

// The library's callbacks: each one copies what it got and posts the event to the link's loop.
struct MqttLinkCallbacks
{
    static void onConnect(mosquitto *, void *self, int rc, int, const mosquitto_property *)
    {
        auto *link = static_cast<MqttLink *>(self);
        link->post([link, rc] { link->handleConnack(rc); });
    }

    static void onDisconnect(mosquitto *, void *self, int rc, const mosquitto_property *)
    {
        const int error = errno;
        auto *link = static_cast<MqttLink *>(self);
        link->noteEnd(rc, error);
        link->post([link] { link->handleDisconnect(); });
    }

    // Error lines of the library (OpenSSL's reasons among them) for the failure's detail.
    static void onLog(mosquitto *, void *self, int level, const char *text)
    {
        if ((level & MOSQ_LOG_ERR) && text)
            static_cast<MqttLink *>(self)->_libraryError = QString::fromUtf8(text);
    }

    // The library connects to the address looked up beforehand: the host's name goes out as SNI when
    // the handshake starts; its end is noted, so that a failure after it is not taken for the
    // handshake's.
    static void onTlsInfo(const SSL *ssl, int where, int)
    {
        auto *link = static_cast<MqttLink *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
        if (!link)
            return;
        if ((where & SSL_CB_HANDSHAKE_START) && QHostAddress(link->_settings.host).isNull()
            && !link->_tlsHost.isEmpty())
            SSL_set_tlsext_host_name(const_cast<SSL *>(ssl), link->_tlsHost.constData());
        if (where & SSL_CB_HANDSHAKE_DONE)
            link->_handshakeDone = true;
    }

    static void onSubscribe(
        mosquitto *, void *self, int mid, int count, const int *granted, const mosquitto_property *)
    {
        auto *link = static_cast<MqttLink *>(self);
        // A granted QoS of 0x80 or above is the broker's refusal.
        const bool ok = count > 0 && granted[0] < 0x80;
        link->post([link, mid, ok] {
            const auto it = link->_pendingSubscribe.find(mid);
            if (it == link->_pendingSubscribe.end())
                return;
            const QString topic = it.value();
            link->_pendingSubscribe.erase(it);
            emit link->subscribed(topic, ok);
        });
    }

    static void onUnsubscribe(mosquitto *, void *self, int mid, const mosquitto_property *)
    {
        auto *link = static_cast<MqttLink *>(self);
        link->post([link, mid] {
            const QString topic = link->_pendingUnsubscribe.take(mid);
            emit link->unsubscribed(topic);
        });
    }

    static void onPublish(mosquitto *, void *self, int mid, int, const mosquitto_property *)
    {
        auto *link = static_cast<MqttLink *>(self);
        link->post([link, mid] {
            const auto sent = link->_pendingPublish.take(mid);
            emit link->published(mid, sent.first, sent.second);
        });
    }

    static void onMessage(
        mosquitto *, void *self, const mosquitto_message *message, const mosquitto_property *)
    {
        auto *link = static_cast<MqttLink *>(self);
        MqttMessage copy;
        copy.topic = QString::fromUtf8(message->topic);
        copy.payload = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
        copy.qos = message->qos;
        copy.packetId = message->mid;
        copy.retain = message->retain;
        link->post([link, copy = std::move(copy)] { emit link->messageReceived(copy); });
    }
};

MqttLink::MqttLink(Settings settings, QObject *parent)
    : QObject(parent)
    , _settings(std::move(settings))
    , _tlsHost(_settings.host.toUtf8())
{
    ensureLibrary();
    _mosq = mosquitto_new(_settings.clientId.toUtf8().constData(), true, this);
    if (!_mosq)
        throw MqttLinkError("mosquitto_new failed");
    setUp();
    _tick.setInterval(1000);
    QObject::connect(&_tick, &QTimer::timeout, this, &MqttLink::onTick);
}

MqttLink::~MqttLink()
{
    unwatchSocket();
    mosquitto_destroy(_mosq);
}

void MqttLink::setUp()
{
    mosquitto_int_option(_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Instant packages and their acknowledgements are small: each leaves at once instead of waiting
    // for the peer's delayed acknowledgement of the one before.
    mosquitto_int_option(_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_v5_callback_set(_mosq, &MqttLinkCallbacks::onConnect);
    mosquitto_disconnect_v5_callback_set(_mosq, &MqttLinkCallbacks::onDisconnect);
    mosquitto_subscribe_v5_callback_set(_mosq, &MqttLinkCallbacks::onSubscribe);
    mosquitto_unsubscribe_v5_callback_set(_mosq, &MqttLinkCallbacks::onUnsubscribe);
    mosquitto_publish_v5_callback_set(_mosq, &MqttLinkCallbacks::onPublish);
    mosquitto_message_v5_callback_set(_mosq, &MqttLinkCallbacks::onMessage);
    mosquitto_log_callback_set(_mosq, &MqttLinkCallbacks::onLog);
    if (_settings.tls) {
        // Our own context: the library is given the looked-up address, so the certificate is checked
        // against the host's name here, by the TLS library itself.
        if (!_sslContext) {
            _sslContext.reset(SSL_CTX_new(TLS_client_method()));
            if (!_sslContext)
                throw MqttLinkError("TLS set-up failed: no context");
            SSL_CTX *context = _sslContext.get();
            SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
            const bool trusted = _settings.caFile.isEmpty()
                ? SSL_CTX_set_default_verify_paths(context) == 1
                : SSL_CTX_load_verify_locations(context, _settings.caFile.toUtf8().constData(), nullptr) == 1;
            if (!trusted)
                throw MqttLinkError("TLS set-up failed: certificate authorities not readable");
            SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
            X509_VERIFY_PARAM *check = SSL_CTX_get0_param(context);
            X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            const int named = QHostAddress(_settings.host).isNull()
                ? X509_VERIFY_PARAM_set1_host(check, _tlsHost.constData(), std::size_t(_tlsHost.size()))
                : X509_VERIFY_PARAM_set1_ip_asc(check, _tlsHost.constData());
            if (named != 1)
                throw MqttLinkError("TLS set-up failed: host name not usable");
            SSL_CTX_set_app_data(context, this);
            SSL_CTX_set_info_callback(context, &MqttLinkCallbacks::onTlsInfo);
        }
        // The library holds its own reference; it applies none of its defaults to this context.
        mosquitto_opts_set(_mosq, MOSQ_OPT_SSL_CTX, _sslContext.get());
        mosquitto_int_option(_mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    }
}

void MqttLink::post(std::function<void()> event)
{
    // Events of an earlier connection (one closed or replaced since) are dropped.
    const quint64 generation = _generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, event = std::move(event)] {
            if (generation == _generation)
                event();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> MqttLink::connect(QString userName, QString password)
{
    if (_attempting || _status.state != MqttStatus::State::disconnected)
        throw MqttLinkError("a connection is already open or opening");
    int rc = mosquitto_username_pw_set(_mosq, userName.toUtf8().constData(), password.toUtf8().constData());
    if (rc != MOSQ_ERR_SUCCESS)
        throw linkError(rc);
    _end.reset();
    _libraryError.clear();
    _handshakeDone = false;
    _status.failure.reset();
    _status.failureDetail.clear();
    // A host name is looked up off this thread; the library only ever sees the address (with TLS the
    // certificate is still checked against the name, see setUp).
    QString target = _settings.host;
    if (QHostAddress literal; !literal.setAddress(target)) {
        const quint64 asked = ++_lookups;
        auto lookup = [host = target] { return QHostInfo::fromName(host); };
        const QHostInfo info = co_await runInBackground(std::move(lookup));
        // Closed or replaced meanwhile: the attempt ends here.
        if (asked != _lookups)
            co_return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            throw failed(NetworkFailure::kindOf(info.error()),
                QStringLiteral("host lookup failed: ") + info.errorString());
        target = info.addresses().constFirst().toString();
    }
    ++_generation;
    rc = mosquitto_connect_bind_async(
        _mosq, target.toUtf8().constData(), _settings.port, _settings.keepAliveSeconds, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        const int error = errno;
        // The library may have opened a socket before failing.
        mosquitto_reinitialise(_mosq, _settings.clientId.toUtf8().constData(), true, this);
        setUp();
        throw failed(endKind(rc, error), endDetail(rc, error));
    }
    // What a connect that failed at once left behind, when the library went on all the same.
    const std::optional<NetworkFailure::Kind> early = NetworkFailure::kindOfErrno(errno);
    _connectError = early && *early != NetworkFailure::Kind::protocol ? errno : 0;
    _attempting = true;
    _tcpPending = true;
    _status.reasonCode = 0;
    _status.state = MqttStatus::State::connecting;
    watchSocket();
    afterLoop();
    auto ended = qCoro(this, &MqttLink::attemptEnded);
    co_await std::move(ended);
}

void MqttLink::disconnect()
{
    ++_lookups;
    if (_status.state == MqttStatus::State::connected && mosquitto_socket(_mosq) >= 0) {
        mosquitto_disconnect_v5(_mosq, 0, nullptr);
        afterLoop();
        return;
    }
    // Not connected (or still opening): close at once and tell it as the library would.
    _tcpPending = false;
    unwatchSocket();
    mosquitto_reinitialise(_mosq, _settings.clientId.toUtf8().constData(), true, this);
    setUp();
    post([this] { handleDisconnect(); });
}

int MqttLink::subscribe(const QString &topic, int qosAndOptions)
{
    int mid = 0;
    const int rc = mosquitto_subscribe_v5(
        _mosq, &mid, topic.toUtf8().constData(), qosAndOptions & 0x03, qosAndOptions & ~0x03, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        throw linkError(rc);
    _pendingSubscribe.insert(mid, topic);
    afterLoop();
    return mid;
}

int MqttLink::unsubscribe(const QString &topic)
{
    int mid = 0;
    const int rc = mosquitto_unsubscribe_v5(_mosq, &mid, topic.toUtf8().constData(), nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        throw linkError(rc);
    _pendingUnsubscribe.insert(mid, topic);
    afterLoop();
    return mid;
}

int MqttLink::publish(const QString &topic, const QByteArray &payload, int qos)
{
    int mid = 0;
    const int rc = mosquitto_publish_v5(_mosq, &mid, topic.toUtf8().constData(), int(payload.size()),
        payload.constData(), qos, false, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        throw linkError(rc);
    _pendingPublish.insert(mid, {topic, qos});
    afterLoop();
    return mid;
}

void MqttLink::forgetSubscriptions()
{
    _pendingSubscribe.clear();
    _pendingUnsubscribe.clear();
}

void MqttLink::watchSocket()
{
    const int fd = mosquitto_socket(_mosq);
    if (fd < 0 || fd == _watchedSocket)
        return;
    unwatchSocket();
    _watchedSocket = fd;
    _readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    _writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    QObject::connect(_readNotifier, &QSocketNotifier::activated, this, &MqttLink::onReadable);
    QObject::connect(_writeNotifier, &QSocketNotifier::activated, this, &MqttLink::onWritable);
    _tick.start();
}

void MqttLink::unwatchSocket()
{
    _tick.stop();
    _watchedSocket = -1;
    for (QSocketNotifier *notifier : {_readNotifier, _writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    _readNotifier = nullptr;
    _writeNotifier = nullptr;
}

void MqttLink::afterLoop()
{
    const int fd = mosquitto_socket(_mosq);
    if (fd != _watchedSocket) {
        if (fd < 0)
            unwatchSocket();
        else
            watchSocket();
    }
    // While the socket is still opening, writability tells that the connection was made (or failed).
    if (_writeNotifier)
        _writeNotifier->setEnabled(mosquitto_want_write(_mosq) || _tcpPending);
}

void MqttLink::onReadable()
{
    if (endIfNeverConnected())
        return;
    const int rc = mosquitto_loop_read(_mosq, 1);
    afterIo(rc);
}

void MqttLink::onWritable()
{
    _tcpPending = false;
    if (endIfNeverConnected())
        return;
    int rc = mosquitto_loop_write(_mosq, 1);
    // A TLS handshake in progress moves on in the read step.
    if (_settings.tls && mosquitto_socket(_mosq) >= 0)
        rc = mosquitto_loop_read(_mosq, 1);
    afterIo(rc);
}

void MqttLink::afterIo(int rc)
{
    const int error = errno;
    // A refused TLS handshake (an untrusted certificate, another host's name) closes the socket
    // without the library's disconnect report: end the attempt as that report would, on a fresh
    // library state for the next one.
    if (rc != MOSQ_ERR_SUCCESS && mosquitto_socket(_mosq) < 0
        && (_attempting || _status.state != MqttStatus::State::disconnected)) {
        endAttempt(rc, error);
        return;
    }
    afterLoop();
}

void MqttLink::endAttempt(int rc, int error)
{
    noteEnd(rc, error);
    _tcpPending = false;
    unwatchSocket();
    mosquitto_reinitialise(_mosq, _settings.clientId.toUtf8().constData(), true, this);
    setUp();
    post([this] { handleDisconnect(); });
}

bool MqttLink::endIfNeverConnected()
{
    // Under TLS the library starts its handshake on a socket whose connection failed (refused, say)
    // and then reads nothing from it for ever, the socket ready all the while: that ends the attempt.
    if (!_attempting || !_settings.tls || _handshakeDone)
        return false;
    const int fd = mosquitto_socket(_mosq);
    if (fd < 0)
        return false;
    int error = 0;
    socklen_t length = sizeof(error);
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    sockaddr_storage peer {};
    socklen_t peerLength = sizeof(peer);
    if (error == 0 && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0)
        return false;
    // The connect's own error was taken by the library; it left it in errno when it started.
    endAttempt(MOSQ_ERR_ERRNO, error != 0 ? error : _connectError != 0 ? _connectError : ECONNRESET);
    return true;
}

void MqttLink::onTick()
{
    mosquitto_loop_misc(_mosq);
    afterLoop();
}

void MqttLink::handleConnack(int reasonCode)
{
    _status.reasonCode = reasonCode;
    if (reasonCode == 0) {
        _status.state = MqttStatus::State::connected;
        _status.failure.reset();
        _status.failureDetail.clear();
        _end.reset();
        emit connected();
    }
    if (_attempting) {
        _attempting = false;
        emit attemptEnded();
    }
}

void MqttLink::handleDisconnect()
{
    // The library's own report and ours after a refused connect tell the same end once.
    if (_status.state == MqttStatus::State::disconnected && !_attempting)
        return;
    const bool wasAttempting = _attempting;
    _attempting = false;
    _status.state = MqttStatus::State::disconnected;
    // An end the library reported with a failure (not one asked for, not the broker's answer).
    if (_end) {
        const auto [rc, error] = *_end;
        _status.failure = endKind(rc, error);
        _status.failureDetail = NetworkFailure::detail(endDetail(rc, error));
        _end.reset();
    }
    afterLoop();
    emit disconnected();
    if (wasAttempting)
        emit attemptEnded();
}

void MqttLink::noteEnd(int rc, int error)
{
    // Only a failure is kept, and only the first: what follows it is its consequence.
    if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN || _end)
        return;
    _end = std::make_pair(rc, error);
}

NetworkFailure::Kind MqttLink::endKind(int rc, int error) const
{
    using Kind = NetworkFailure::Kind;
    // Under TLS, a connection that ends before its handshake is done is the handshake's failure: a
    // broker that speaks plain MQTT drops the greeting it cannot read.
    const bool inHandshake = _settings.tls && !_handshakeDone;
    switch (rc) {
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return Kind::tls;
    case MOSQ_ERR_EAI:
    case MOSQ_ERR_LOOKUP:
        return Kind::hostNotFound;
    case MOSQ_ERR_KEEPALIVE:
    case MOSQ_ERR_TIMEOUT:
        return Kind::timedOut;
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
        return inHandshake ? Kind::tls : Kind::protocol;
    case MOSQ_ERR_CONN_LOST:
        return inHandshake ? Kind::tls : Kind::closed;
    case MOSQ_ERR_ERRNO: {
        const Kind kind = NetworkFailure::kindOfErrno(error).value_or(Kind::other);
        const bool dropped = kind == Kind::closed || kind == Kind::protocol || kind == Kind::other;
        return inHandshake && dropped ? Kind::tls : kind;
    }
    default:
        return Kind::other;
    }
}

QString MqttLink::endDetail(int rc, int error) const
{
    QString detail = rc == MOSQ_ERR_ERRNO ? QString::fromUtf8(strerror(error))
                                          : QString::fromUtf8(mosquitto_strerror(rc));
    if (!_libraryError.isEmpty())
        detail += QStringLiteral("; ") + _libraryError;
    return detail;
}

MqttLinkError MqttLink::failed(NetworkFailure::Kind kind, const QString &detail)
{
    _status.failure = kind;
    _status.failureDetail = NetworkFailure::detail(detail);
    return MqttLinkError(detail.toStdString(), MqttLinkError::Kind::socket);
}
