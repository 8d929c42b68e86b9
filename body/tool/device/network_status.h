#pragma once

#include <QHash>
#include <QString>

// The kind of connection the platform reports.
enum class ConnectivityResult { none, wifi, ethernet, mobile, vpn, bluetooth, other };

QString toString(ConnectivityResult result);

// The network state as listeners see it: connected for every kind but none.
class NetworkStatus
{
public:
    NetworkStatus() = default;
    explicit NetworkStatus(ConnectivityResult result)
        : result(result)
        , isConnected(result != ConnectivityResult::none)
    { }

    ConnectivityResult result = ConnectivityResult::none;
    bool isConnected = false;

    friend bool operator==(const NetworkStatus &, const NetworkStatus &) = default;

    // "NetworkStatus{result: ConnectivityResult.wifi, isConnected: true}"
    QString toString() const;
};

size_t qHash(const NetworkStatus &status, size_t seed = 0);
