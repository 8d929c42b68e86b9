#pragma once

#include "data/api/api_request.h"
#include "data/api/api_response.h"
#include "data/api/base_api_wrapper.h"

#include <QCoroTask>

#include <vector>

// One endpoint: its path and the extras that steer the stages (ignoreToken, lifecycle, sign1..3).
struct ApiEndpoint
{
    QString path;
    Json extras = Json::object();
    bool rawBytes = false;
};

using ApiHeaders = QMap<QByteArray, QByteArray>;

// The endpoint layer of one service: POSTs to the service's base address through the shared client
// and delivers the answer's envelope. Failures arrive as ApiError.
class ApiService
{
public:
    ApiService(BaseApiWrapper &root, QString baseAddress);

    const QString &baseAddress() const { return _base; }
    QUrl urlOf(const QString &path) const;

    QCoro::Task<std::shared_ptr<ApiResponse>> post(ApiEndpoint endpoint, std::optional<Json> body,
        ApiHeaders headers = {}, ApiCancelToken *cancel = nullptr);
    QCoro::Task<std::shared_ptr<ApiResponseList>> postList(ApiEndpoint endpoint, std::optional<Json> body,
        ApiHeaders headers = {}, ApiCancelToken *cancel = nullptr);
    // For endpoints whose successful answer is raw bytes.
    QCoro::Task<ApiAnswer> postBytes(ApiEndpoint endpoint, std::optional<Json> body, ApiHeaders headers = {},
        ApiCancelToken *cancel = nullptr);

    static ApiEndpoint endpoint(const char *path, Json extras = Json::object());

    // The calls of the service wrappers: one without result, one whose data object becomes T, and
    // one whose data array holds T objects; T is read by T::fromJson.
    QCoro::Task<> callVoid(
        ApiEndpoint endpoint, std::optional<Json> body, ApiCancelToken *cancel, ApiHeaders headers = {});
    template<typename T>
    QCoro::Task<T> callObject(ApiEndpoint endpoint, std::optional<Json> body, ApiCancelToken *cancel)
    {
        ApiHeaders none;
        auto response = co_await post(std::move(endpoint), std::move(body), std::move(none), cancel);
        co_return _root.transform<T>(response, [](const Json &data) { return T::fromJson(data); });
    }
    template<typename T>
    QCoro::Task<std::vector<T>> callObjects(
        ApiEndpoint endpoint, std::optional<Json> body, ApiCancelToken *cancel)
    {
        ApiHeaders none;
        auto response = co_await postList(std::move(endpoint), std::move(body), std::move(none), cancel);
        co_return _root.transformObjects<T>(response, [](const Json &data) { return T::fromJson(data); });
    }

private:
    QCoro::Task<ApiAnswer> fetch(
        ApiEndpoint endpoint, std::optional<Json> body, ApiHeaders headers, ApiCancelToken *cancel);
    // The answer's envelope; a body that is not one fails with ApiError code 0.
    template<typename Envelope> static std::shared_ptr<Envelope> envelope(const ApiAnswer &answer);

    BaseApiWrapper &_root;
    QString _base;
};
