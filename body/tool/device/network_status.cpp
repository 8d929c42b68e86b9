/*
 * Gives a connection kind and a whole network state as text, and a hash that agrees with the
 * state's equality, so states can serve as keys in Qt's hash containers.
 */
#include "tool/device/network_status.h"

QString toString(ConnectivityResult result)
{
    switch (result) {
    case ConnectivityResult::none:
        return QStringLiteral("ConnectivityResult.none");
    case ConnectivityResult::wifi:
        return QStringLiteral("ConnectivityResult.wifi");
    case ConnectivityResult::ethernet:
        return QStringLiteral("ConnectivityResult.ethernet");
    case ConnectivityResult::mobile:
        return QStringLiteral("ConnectivityResult.mobile");
    case ConnectivityResult::vpn:
        return QStringLiteral("ConnectivityResult.vpn");
    case ConnectivityResult::bluetooth:
        return QStringLiteral("ConnectivityResult.bluetooth");
    case ConnectivityResult::other:
        return QStringLiteral("ConnectivityResult.other");
    }
    // Reached only by a value outside the enumerators; the result is a null string.
    return {};
}

QString NetworkStatus::toString() const
{
    return QStringLiteral("NetworkStatus{result: ") + ::toString(result) + QStringLiteral(", isConnected: ")
        + (isConnected ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}');
}

size_t qHash(const NetworkStatus &status, size_t seed)
{
    // Takes in both fields that operator== compares, since isConnected is public and can be set
    // apart from result.
    return (::qHash(int(status.result), seed)) ^ (status.isConnected ? 1231u : 1237u);
}
