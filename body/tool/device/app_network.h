#pragma once

#include "tool/device/connectivity_source.h"
#include "tool/device/network_status.h"
#include "tool/event/function_proxy.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Watches the network connection and tells listeners when it changes. Idle until listen(); then each
// report of the platform restarts a 500 ms wait, after which the new status (if it differs from the
// current one) goes to every listener in the order they were added.
class AppNetwork : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void(const NetworkStatus &)>;
    using ListenerId = quint64;
    static constexpr std::chrono::milliseconds settleDelay {500};

    // `source` is the platform's connectivity service (QNetworkInformation when none is given).
    explicit AppNetwork(ConnectivitySource *source = nullptr, Scheduler &scheduler = Scheduler::system(),
        QObject *parent = nullptr);
    ~AppNetwork() override;

    // The process-wide instance.
    static AppNetwork &network();

    // Starts following the platform; a second call does nothing.
    QCoro::Task<void> listen();
    // Asks the platform for the current kind (when listening).
    QCoro::Task<void> refreshListen();
    bool isListening() const { return _listening; }

    // Adds the listener until delListener() or the context's end; with shotLatest it also hears the
    // current status once it is known.
    ListenerId addListener(QObject *context, Listener listener, bool shotLatest = false);
    void delListener(ListenerId id);

    // Before listen(): none and not connected at once. Afterwards the current status, waiting for
    // the first one when none has been handled yet.
    QCoro::Task<NetworkStatus> networkStatus();
    QCoro::Task<bool> isConnected();
    QCoro::Task<bool> isDisconnected();
    // At once: true while no status is known or the current one is not connected.
    bool isDisconnectedNow() const;

signals:
    void statusChanged(const NetworkStatus &status);

private:
    struct Entry
    {
        ListenerId id;
        QPointer<QObject> context;
        Listener listener;
    };

    // Makes the platform's source when none was given and asks it for the first status.
    QCoro::Task<void> follow();
    void report(ConnectivityResult result);
    void onConnectChange();

    ConnectivitySource *_source;
    std::unique_ptr<ConnectivitySource> _ownedSource;
    Scheduler &_scheduler;
    std::unique_ptr<FunctionProxy> _debounced;
    bool _listening = false;
    ConnectivityResult _lastReported = ConnectivityResult::none;
    std::optional<NetworkStatus> _current;
    std::vector<Entry> _listeners;
    ListenerId _lastId = 0;
};
