/*
 * Maps Qt's network information onto the program's connectivity kinds. The constructor loads the
 * backend and forwards its changes as one signal, and checkConnectivity() answers from the same
 * mapping in current().
 */
#include "tool/device/connectivity_source.h"

#include <QNetworkInformation>

QtConnectivitySource::QtConnectivitySource(QObject *parent)
    : ConnectivitySource(parent)
{
    _loaded = QNetworkInformation::loadDefaultBackend();
    // The kind depends on both reachability and medium, so either change recomputes it; one switch
    // of network may therefore signal more than once.
    if (auto *info = QNetworkInformation::instance(); _loaded && info) {
        connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this] { emit connectivityChanged(current()); });
        connect(info, &QNetworkInformation::transportMediumChanged, this,
            [this] { emit connectivityChanged(current()); });
    }
}

ConnectivityResult QtConnectivitySource::current() const
{
    auto *info = QNetworkInformation::instance();
    if (!_loaded || !info)
        return ConnectivityResult::other;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return ConnectivityResult::none;
    // Only Disconnected reads as none. A network without confirmed internet access (Local, Site)
    // still counts as connected, and its medium picks the kind.
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectivityResult::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    // Connected through an unknown medium, or not known to be disconnected.
    return ConnectivityResult::other;
}

QCoro::Task<ConnectivityResult> QtConnectivitySource::checkConnectivity()
{
    co_return current();
}
