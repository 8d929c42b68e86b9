/*
 * Builds a MessageClient from the account's channel and ids and decides when it connects again.
 * online() replaces the old client, attaches a PushReceiver and starts the first attempt.
 * Connection reports come back through onConnect(), which renews a refused token and then retries
 * at once or after a growing delay. Network changes and the return to the foreground go through
 * attemptConnect(), which does nothing while a token refresh runs. The retry code checks after its
 * waits that this object and its client are still the same.
 */
#include "module/messager/messager.h"

#include "module/account/master.h"
#include "module/messager/message_client.h"
#include "tool/app/app_lifecycle.h"
#include "tool/config/app_config.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace {

struct Address
{
    QString host;
    int port = 0;
    bool tls = true;
};

// "host:port", optionally behind "mqtts://" or "ssl://" (TLS) or "mqtt://" or "tcp://" (plain where
// allowed). Without an explicit TLS scheme, plain TCP is used only when the deployment allows it.
Address parseChannel(QString channel, bool allowPlain)
{
    Address address;
    bool askedTls = false;
    for (const char *scheme : {"mqtts://", "ssl://"}) {
        if (channel.startsWith(QLatin1String(scheme))) {
            channel.remove(0, int(qstrlen(scheme)));
            askedTls = true;
        }
    }
    for (const char *scheme : {"mqtt://", "tcp://"}) {
        if (channel.startsWith(QLatin1String(scheme)))
            channel.remove(0, int(qstrlen(scheme)));
    }
    const QStringList pieces = channel.split(QLatin1Char(':'));
    bool ok = false;
    const int port = pieces.size() >= 2 ? pieces.at(1).toInt(&ok) : 0;
    // "h:0", "h:abc", ":1883" and a bare "h" all end here; the port must lie between 1 and 65535.
    if (pieces.size() < 2 || !ok || pieces.at(0).isEmpty() || port <= 0 || port > 65535)
        throw AppException(QStringLiteral("推送地址无效"));
    address.host = pieces.at(0);
    address.port = port;
    address.tls = askedTls || !allowPlain;
    return address;
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

Messager::Services Messager::Services::standard()
{
    // The lambdas look their values up when called, so a later change of account or configuration
    // is seen at the next use.
    Services services;
    services.channel = [] { return Master::channel(); };
    services.uid = [] { return Master::uid(); };
    services.sToken = [] { return Master::sToken(); };
    services.clientId = [] { return Devices::get().clientId(); };
    services.deviceId = [] { return Devices::get().deviceId(); };
    services.refreshSToken = [] { return Master::refreshSToken(); };
    services.networkDown = [] { return AppNetwork::network().isDisconnectedNow(); };
    services.debug = [] { return appDebug(); };
    services.toast = [](const QString &text) { Toasts::showInfo(text); };
    services.allowPlainTcp = [] { return AppConfig::pushPlainTcp(); };
    services.caFile = [] { return AppConfig::pushCaFile(); };
    services.scheduler = &Scheduler::system();
    services.clock = AppClock::system();
    services.receiver = PushReceiver::Services::standard();
    return services;
}

Messager &Messager::instance()
{
    // Turns null when the object is deleted, by its parent the application or by the callback
    // below, so the next call makes a new one instead of returning a dangling reference.
    static QPointer<Messager> messager;
    static const GlobalSlate::Member joined("Messager", [] { delete messager.data(); });
    if (!messager) {
        auto *made = new Messager(Services::standard(), QCoreApplication::instance());
        AppNetwork::network().addListener(
            made, [made](const NetworkStatus &status) { made->onNetworkChange(status); });
        messager = made;
    }
    return *messager;
}

Messager::Messager(Services services, QObject *parent)
    : QObject(parent)
    , _services(std::move(services))
{
    // The scheduler and the clock get defaults because later code dereferences them without a
    // check.
    if (!_services.scheduler)
        _services.scheduler = &Scheduler::system();
    if (!_services.clock)
        _services.clock = AppClock::system();
}

Messager::~Messager()
{
    // The client's logger and connectivity callbacks capture this object, and the client may live
    // on in a session or a running connect(). destroy() makes it drop both.
    destroy();
}

void Messager::online()
{
    destroy();
    const QString channel = _services.channel ? _services.channel() : QString();
    try {
        const Address address = parseChannel(channel, _services.allowPlainTcp());
        const QString userName = QString::number(_services.uid());
        MessageClient::Options options;
        options.host = address.host;
        options.port = address.port;
        options.tls = address.tls;
        options.caFile = _services.caFile();
        options.userName = userName;
        // For uid 42 and client id "abc" this gives "42@abc".
        options.clientId = userName + QLatin1Char('@') + _services.clientId();
        // The function is handed over, not its value, so an attempt after a token refresh reads
        // the new token.
        options.passwordGetter = _services.sToken.function();
        if (_services.debug && _services.debug())
            options.logger = [this](const QString &line) { printLog(line); };
        // This callback also hears a false that follows a false. connectedChanged would stay
        // silent then, and the retries would stop after the second failure.
        options.connectivity = [this](bool connected) {
            detachLogged(onConnect(connected), QStringLiteral("Messager._onConnect"));
        };
        _client = MessageClient::create(std::move(options));
        _receiver = std::make_shared<PushReceiver>(userName, _services.deviceId(), _services.receiver);
        // Attached before the first attempt, so the first connection already subscribes it.
        _client->subscribe(_receiver);
        attemptConnect();
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("online:") + channel + QLatin1Char(' ') + describe(error));
        // An invalid address throws before the client exists. A client that was made must be
        // destroyed, not just released, because it and its receiver own each other.
        if (_client)
            _client->destroy();
        _client.reset();
        _receiver.reset();
        if (_services.toast)
            _services.toast(QStringLiteral("消息服务异常，") + describe(error));
    }
}

void Messager::attemptConnect()
{
    if (_refreshingToken || !_client)
        return;
    // Not awaited: the outcome comes back through onConnect(). Callers need not check the state
    // first, as connect() returns at once when connected or connecting.
    detachLogged(_client->connect(), QStringLiteral("MessageClient.connect"));
}

QCoro::Task<void> Messager::connect()
{
    // Tells the user why nothing is started; a real attempt shows no toast here.
    const auto toast = [this](const char *text) {
        if (_services.toast)
            _services.toast(QString::fromUtf8(text));
    };
    if (!_client) {
        toast("未配置服务");
    } else if (_client->isConnected()) {
        toast("已连接服务");
    } else if (_client->isConnecting()) {
        toast("正在连接服务...");
    } else {
        attemptConnect();
    }
    co_return;
}

void Messager::onForeground()
{
    // Tries now instead of waiting for a scheduled retry, which a successful connection then
    // cancels.
    if (_client && !_client->isConnected() && !_client->isConnecting())
        attemptConnect();
}

QCoro::Task<MessageSession> Messager::createSession()
{
    // Polls every 100 ms and reads _client afresh each time, so a client removed or replaced
    // meanwhile is noticed. Only a running attempt is waited for; during the pause before a retry
    // the call throws at once.
    while (_client && _client->isConnecting()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(100));
        co_await timer;
    }
    if (!_client || !_client->isConnected())
        throw AppException(QStringLiteral("未连接消息服务"));
    co_return MessageSession(_client);
}

bool Messager::isConnected() const
{
    return _client && _client->isConnected();
}

bool Messager::isConnecting() const
{
    return _client && _client->isConnecting();
}

QString Messager::failureText() const
{
    return _client && !_client->isConnected() ? _client->lastFailure() : QString();
}

void Messager::destroy()
{
    if (!_client)
        return;
    // The client drops its connectivity callback before closing the link, so this end does not
    // reach onConnect() and cause a retry.
    _client->destroy();
    _client.reset();
    _receiver.reset();
    // A timer left running would call attemptConnect() on whatever client exists by then.
    cancelConnectTimer();
}

void Messager::onNetworkChange(const NetworkStatus &status)
{
    // The first report is dropped whatever it says, even when there is no client; only later ones
    // act.
    if (_firstNetworkEvent) {
        _firstNetworkEvent = false;
        return;
    }
    if (!_client)
        return;
    printLog(QStringLiteral("onNetworkChange:") + status.toString());
    // When the network is lost, the disconnect below is reported to onConnect(), which schedules
    // nothing while networkDown() says so.
    if (status.isConnected)
        attemptConnect();
    else
        _client->disconnect();
}

QCoro::Task<void> Messager::onConnect(bool connected)
{
    if (connected) {
        cancelConnectTimer();
        co_return;
    }
    // No retry is planned without a network; onNetworkChange() starts the next attempt when it
    // returns.
    if (_services.networkDown && _services.networkDown()) {
        cancelConnectTimer();
        co_return;
    }
    // Kept to compare after the wait, during which online() or destroy() may have changed _client.
    const auto client = _client;
    const QPointer<Messager> self(this);
    auto checking = checkNotAuthorized();
    co_await std::move(checking);
    // self must be tested first, since _client belongs to an object that may have been deleted
    // during the wait.
    if (!self || client != _client)
        co_return; // a new connection or none since
    if (client && client->isConnected())
        co_return; // the refreshed token connected meanwhile
    const int previous = _retry;
    ++_retry;
    // Starting from -1, the first failure raises _retry to 0 and reconnects at once. The next
    // makes it 1 and waits 1 << 1 = 2 seconds, then 4, then 8, until the exponent reaches
    // maxBackoffExponent.
    if (previous == -1) {
        printLog(QStringLiteral("_onConnect 立即重连"));
        attemptConnect();
        co_return;
    }
    const int delay = 1 << std::min(_retry, maxBackoffExponent);
    printLog(QStringLiteral("_onConnect delay:%1s retry:%2").arg(delay).arg(_retry));
    // Keeps at most one retry pending.
    if (_reconnectTimer)
        _services.scheduler->cancel(*_reconnectTimer);
    _reconnectTimer
        = _services.scheduler->schedule(std::chrono::seconds(delay), this, [this] { attemptConnect(); });
}

QCoro::Task<void> Messager::checkNotAuthorized()
{
    // The flag also stops recursion: if the connect() below fails, its report leads back here
    // while the flag is still set and must not start another refresh.
    if (!_client || _refreshingToken)
        co_return;
    if (_client->getConnectionStatus().reasonCode != notAuthorized)
        co_return;
    _refreshingToken = true;
    // The refused client is the one to reconnect, even if _client is replaced during the refresh.
    const auto client = _client;
    const QPointer<Messager> self(this);
    try {
        if (_services.refreshSToken) {
            auto refreshing = _services.refreshSToken();
            co_await std::move(refreshing);
        }
        // The refresh takes time, and connect() throws on a client destroyed meanwhile.
        if (!client->isDestroyed()) {
            // Called directly, because attemptConnect() refuses while _refreshingToken is set.
            auto connecting = client->connect();
            co_await std::move(connecting);
        }
    } catch (const std::exception &error) {
        if (self)
            printLog(QStringLiteral("checkNotAuthorized:") + describe(error));
    }
    // Reached after success and after a caught failure; if the flag stayed set, attemptConnect()
    // would do nothing from then on.
    if (self)
        _refreshingToken = false;
}

void Messager::cancelConnectTimer()
{
    // The handle stays set after its timer has fired. That is what lets a successful scheduled
    // attempt get past this check and put _retry back to -1.
    if (!_reconnectTimer)
        return;
    _services.scheduler->cancel(*_reconnectTimer);
    _reconnectTimer.reset();
    _retry = -1;
}

void Messager::printLog(const QString &text) const
{
    // Tested first, so the clock is not read outside debug runs.
    if (!_services.debug || !_services.debug())
        return;
    CommonLog::logInfo(
        QLatin1Char('[') + _services.clock->localNow().toString(Qt::ISODateWithMs) + QLatin1Char(']') + text);
}
