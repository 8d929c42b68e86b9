/*
 * Builds an ApiRequest from an endpoint and sends it through the client shared by the services of
 * one wrapper. The post variants all go through fetch(), which turns a client failure into
 * ApiError; post() and postList() then parse the envelope, while postBytes() hands back the answer
 * itself. An envelope's own code is not checked here: callVoid() and the call templates leave the
 * response to the wrapper's transform methods.
 */
#include "data/api/api_service.h"

#include "data/api/api_error.h"

ApiService::ApiService(BaseApiWrapper &root, QString baseAddress)
    : _root(root)
    , _base(baseAddress.trimmed())
{ }

QUrl ApiService::urlOf(const QString &path) const
{
    QString base = _base;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}

QCoro::Task<ApiAnswer> ApiService::fetch(
    ApiEndpoint endpoint, std::optional<Json> body, ApiHeaders headers, ApiCancelToken *cancel)
{
    ApiRequest request;
    request.path = endpoint.path;
    request.url = urlOf(endpoint.path);
    request.headers = std::move(headers);
    request.extras = endpoint.extras;
    request.body = std::move(body);
    request.rawBytes = endpoint.rawBytes;
    // The request holds the token as a QPointer, so a token destroyed during the call reads as
    // null instead of dangling.
    request.cancelToken = cancel;
    std::optional<ApiAnswer> answer;
    // The translated error is kept here and thrown after the handler has ended.
    std::optional<ApiError> failure;
    try {
        answer = co_await _root.httpClient()->fetch(std::move(request));
    } catch (const ApiHttpError &error) {
        failure = _root.handError(error);
    }
    if (failure)
        throw *failure;
    co_return std::move(*answer);
}

template<typename Envelope> std::shared_ptr<Envelope> ApiService::envelope(const ApiAnswer &answer)
{
    // Code 0 marks an answer that could not be read as an envelope, whether the body is not JSON,
    // not an object, or has fields of the wrong type.
    if (!answer.dataIsJson || !answer.data.is_object())
        throw ApiError(0, QStringLiteral("响应数据格式错误"));
    try {
        return Envelope::fromJson(answer.data);
    } catch (const DtoParseError &error) {
        throw ApiError(0, error.message());
    }
}

QCoro::Task<std::shared_ptr<ApiResponse>> ApiService::post(
    ApiEndpoint endpoint, std::optional<Json> body, ApiHeaders headers, ApiCancelToken *cancel)
{
    ApiAnswer answer = co_await fetch(std::move(endpoint), std::move(body), std::move(headers), cancel);
    co_return envelope<ApiResponse>(answer);
}

QCoro::Task<std::shared_ptr<ApiResponseList>> ApiService::postList(
    ApiEndpoint endpoint, std::optional<Json> body, ApiHeaders headers, ApiCancelToken *cancel)
{
    ApiAnswer answer = co_await fetch(std::move(endpoint), std::move(body), std::move(headers), cancel);
    co_return envelope<ApiResponseList>(answer);
}

ApiEndpoint ApiService::endpoint(const char *path, Json extras)
{
    // The endpoint expects a JSON answer; one for raw bytes needs rawBytes set by the caller.
    return {QString::fromLatin1(path), std::move(extras), false};
}

QCoro::Task<> ApiService::callVoid(
    ApiEndpoint endpoint, std::optional<Json> body, ApiCancelToken *cancel, ApiHeaders headers)
{
    auto response = co_await post(std::move(endpoint), std::move(body), std::move(headers), cancel);
    _root.transformVoid(response);
}

QCoro::Task<ApiAnswer> ApiService::postBytes(
    ApiEndpoint endpoint, std::optional<Json> body, ApiHeaders headers, ApiCancelToken *cancel)
{
    // Raw handling depends on endpoint.rawBytes: without it the client applies the JSON size limit
    // and also tries to decode the body.
    co_return co_await fetch(std::move(endpoint), std::move(body), std::move(headers), cancel);
}
