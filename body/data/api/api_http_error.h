#pragma once

#include "data/api/api_request.h"

#include <QNetworkReply>

#include <exception>
#include <optional>

// A failure of the HTTP client: a time-out, a cancellation, a failing answer or a network error.
class ApiHttpError : public std::exception
{
public:
    enum class Type { connectTimeout, sendTimeout, receiveTimeout, cancel, response, other };

    ApiHttpError(Type type, ApiRequest request, QString message);

    Type type() const { return _type; }
    const ApiRequest &request() const { return _request; }
    const QString &message() const { return _message; }
    const char *what() const noexcept override { return _utf8.constData(); }

    // The failing answer (type response).
    std::optional<ApiAnswer> answer;
    // The network error behind a failure without answer (type other).
    std::optional<QNetworkReply::NetworkError> networkError;

private:
    Type _type;
    ApiRequest _request;
    QString _message;
    QByteArray _utf8;
};
