#pragma once

#include "tool/device/network_status.h"

#include <QCoroTask>
#include <QObject>

// The platform's connectivity service: the current kind on request and a signal on every change.
class ConnectivitySource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<ConnectivityResult> checkConnectivity() = 0;

signals:
    void connectivityChanged(ConnectivityResult result);
};

// QNetworkInformation behind ConnectivitySource. Without a backend on the machine every check reads
// as connected (other).
class QtConnectivitySource : public ConnectivitySource
{
    Q_OBJECT

public:
    explicit QtConnectivitySource(QObject *parent = nullptr);

    QCoro::Task<ConnectivityResult> checkConnectivity() override;

private:
    ConnectivityResult current() const;
    bool _loaded = false;
};
