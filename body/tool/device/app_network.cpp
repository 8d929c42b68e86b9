/*
 * Turns raw connectivity reports into settled status changes. Source signals and explicit checks
 * both end in report(), which keeps only the newest kind and restarts the debounce; when that runs
 * out, onConnectChange() stores the status, emits statusChanged and calls the listeners. Callers
 * suspended in networkStatus() are resumed by that same signal.
 */
#include "tool/device/app_network.h"

#include "tool/app/first_frame_gate.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"

#include <QCoroSignal>

AppNetwork::AppNetwork(ConnectivitySource *source, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , _source(source)
    , _scheduler(scheduler)
{ }

AppNetwork::~AppNetwork() = default;

AppNetwork &AppNetwork::network()
{
    static GlobalSlate::Lazy<AppNetwork> instance("AppNetwork");
    return instance.get();
}

QCoro::Task<void> AppNetwork::listen()
{
    if (_listening)
        co_return;
    // Set before the first suspension, so a second call made while this one still waits returns at
    // once.
    _listening = true;
    // The platform's service (a plugin and a bus) is reached once the first frame is on screen; a
    // status asked for meanwhile waits for its first answer, as it does for any first answer.
    if (FirstFrameGate::held()) {
        FirstFrameGate::after(this, [this] { detachLogged(follow(), QStringLiteral("AppNetwork.listen")); });
        co_return;
    }
    co_await follow();
}

QCoro::Task<void> AppNetwork::follow()
{
    if (!_source) {
        _ownedSource = std::make_unique<QtConnectivitySource>();
        _source = _ownedSource.get();
    }
    // Made before the connection below, because report() uses the debouncer without checking it.
    _debounced = std::make_unique<FunctionProxy>([this] { onConnectChange(); }, _scheduler);
    connect(
        _source, &ConnectivitySource::connectivityChanged, this, [this](ConnectivityResult r) { report(r); });
    co_await refreshListen();
}

QCoro::Task<void> AppNetwork::refreshListen()
{
    // Between listen() and the first frame _listening is already true, but the source and the
    // debouncer may not exist yet.
    if (!_listening || !_debounced)
        co_return;
    try {
        const ConnectivityResult result = co_await _source->checkConnectivity();
        report(result);
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("AppNetwork#refreshListen:") + QString::fromUtf8(error.what())
            + QLatin1Char('\n') + QStringLiteral("(no stack trace)"));
    }
}

void AppNetwork::report(ConnectivityResult result)
{
    // Only the newest kind survives the wait: wifi, none 200 ms later and wifi 100 ms after that
    // lead to one call with wifi, 800 ms after the first report.
    _lastReported = result;
    _debounced->debounce(settleDelay);
}

void AppNetwork::onConnectChange()
{
    const NetworkStatus status(_lastReported);
    // An empty _current equals no status, so the first one is passed on even when it is none.
    if (_current == status)
        return;
    _current = status;
    emit statusChanged(status);
    const auto listeners = _listeners; // a listener may add or remove others
    for (const Entry &entry : listeners) {
        // The copied list can still hold an entry whose context an earlier listener has just
        // destroyed.
        if (entry.context.isNull())
            continue;
        try {
            entry.listener(status);
        } catch (...) {
            // a listener's failure stays with the listener
        }
    }
}

AppNetwork::ListenerId AppNetwork::addListener(QObject *context, Listener listener, bool shotLatest)
{
    const ListenerId id = ++_lastId;
    _listeners.push_back({id, context, listener});
    connect(context, &QObject::destroyed, this, [this, id] { delListener(id); });
    if (shotLatest) {
        QPointer<QObject> guard = context;
        // Captures nothing on purpose: the closure is gone when addListener() returns, while
        // parameters are kept in the coroutine's frame across the wait.
        auto notify = [](AppNetwork *self, QPointer<QObject> guard, Listener listener) -> QCoro::Task<void> {
            const NetworkStatus status = co_await self->networkStatus();
            if (!guard.isNull())
                listener(status);
        };
        detachLogged(notify(this, guard, std::move(listener)), QStringLiteral("AppNetwork.listen"));
    }
    return id;
}

void AppNetwork::delListener(ListenerId id)
{
    std::erase_if(_listeners, [id](const Entry &e) { return e.id == id; });
}

QCoro::Task<NetworkStatus> AppNetwork::networkStatus()
{
    if (!_listening)
        co_return NetworkStatus();
    if (!_current)
        co_return co_await qCoro(this, &AppNetwork::statusChanged);
    co_return NetworkStatus(*_current); // a copy: QCoro 0.8 moves from a returned lvalue
}

QCoro::Task<bool> AppNetwork::isConnected()
{
    const NetworkStatus status = co_await networkStatus();
    co_return status.isConnected;
}

QCoro::Task<bool> AppNetwork::isDisconnected()
{
    const NetworkStatus status = co_await networkStatus();
    co_return !status.isConnected;
}

bool AppNetwork::isDisconnectedNow() const
{
    return !_current || !_current->isConnected;
}
