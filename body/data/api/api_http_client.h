#pragma once

#include "data/api/api_interceptor.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>

#include <memory>
#include <vector>

// The HTTP client of the REST services: POSTs a request through the interceptor stages and
// completes with the answer, or fails with ApiHttpError. Only HTTPS is spoken, plain HTTP only with a
// loopback host.
class ApiHttpClient : public QObject
{
public:
    struct Options
    {
        QMap<QByteArray, QByteArray> headers; // sent with every request (Device)
        int connectTimeoutMs = 15000;
        int sendTimeoutMs = 30000;
        int receiveTimeoutMs = 0; // 0: none
    };

    explicit ApiHttpClient(Options options, QObject *parent = nullptr);
    ~ApiHttpClient() override;

    const Options &options() const { return _options; }
    void addInterceptor(std::unique_ptr<ApiInterceptor> interceptor);

    QCoro::Task<ApiAnswer> fetch(ApiRequest request);

private:
    QCoro::Task<ApiAnswer> send(ApiRequest request);

    Options _options;
    QNetworkAccessManager *_manager;
    std::vector<std::unique_ptr<ApiInterceptor>> _interceptors;
};
