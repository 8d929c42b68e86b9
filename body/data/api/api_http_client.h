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
// loopback host. Every request goes out once: a connection that drops fails the call instead of
// sending it again (the server may have acted on it). Answers cut short or larger than the options
// allow fail too.
class ApiHttpClient : public QObject
{
public:
    struct Options
    {
        QMap<QByteArray, QByteArray> headers; // sent with every request (Device)
        int connectTimeoutMs = 15000;
        int sendTimeoutMs = 30000;
        int receiveTimeoutMs = 0; // 0: none
        // Largest answer body read, for JSON answers and for raw downloads.
        qint64 maxJsonBytes = qint64(64) << 20;
        qint64 maxRawBytes = qint64(512) << 20;
    };

    explicit ApiHttpClient(Options options, QObject *parent = nullptr);
    ~ApiHttpClient() override;

    const Options &options() const { return _options; }
    void addInterceptor(std::unique_ptr<ApiInterceptor> interceptor);

    QCoro::Task<ApiAnswer> fetch(ApiRequest request);

    // The transport rule every service of the program follows: HTTPS, or plain HTTP to a loopback
    // host.
    static bool isSecureOrLoopback(const QUrl &url);

private:
    QCoro::Task<ApiAnswer> send(ApiRequest request);

    Options _options;
    QNetworkAccessManager *_manager;
    std::vector<std::unique_ptr<ApiInterceptor>> _interceptors;
};
