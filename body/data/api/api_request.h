#pragma once

#include "data/api/api_cancel_token.h"
#include "entity/dto/json_fields.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

// One POST request as the interceptor stages see it.
struct ApiRequest
{
    QString path; // the endpoint path as declared, e.g. "/primary/user/info"
    QUrl url; // the full address
    QMap<QByteArray, QByteArray> headers;
    Json extras = Json::object(); // marks that steer the stages: ignoreToken, lifecycle, sign1..3, file
    std::optional<Json> body; // none: the request has no body
    bool rawBytes = false; // the answer is raw bytes, not JSON
    QPointer<ApiCancelToken> cancelToken;

    bool hasExtra(const char *key) const { return extras.contains(key); }
    QString header(const QByteArray &name) const { return QString::fromUtf8(headers.value(name)); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name); }
};

// An answer: from the server, from the cache file or made inside the program.
struct ApiAnswer
{
    ApiRequest request;
    std::optional<int> statusCode; // none for an answer from the cache
    QString statusMessage;
    QList<QPair<QByteArray, QByteArray>> headers;
    QUrl realUrl; // the final address after redirects
    QByteArray bytes;
    Json data; // the decoded JSON body; null for raw bytes or a body that is not JSON
    bool dataIsJson = false;

    QByteArray header(const QByteArray &name) const;
    bool isOk() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
};
