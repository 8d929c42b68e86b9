/*
 * Turns what the HTTP client and the envelopes report into results or ApiError. A failing envelope
 * goes through fail, which applies the account effects of its code and then throws, while a
 * failure of the client goes through handError, which only maps it and returns the error. Raw
 * answers that could not be parsed end in failBytes, which tries them as an envelope. The account
 * pointer in the setup may be null.
 */
#include "data/api/base_api_wrapper.h"

#include "tool/device/network_failure.h"

BaseApiWrapper::BaseApiWrapper(ApiSetup setup, QObject *parent)
    : QObject(parent)
    , _setup(std::move(setup))
{
    ApiHttpClient::Options options;
    // The constructor argument has been moved from by now, so the options are filled from _setup.
    options.headers.insert("Device", _setup.device.toUtf8());
    options.connectTimeoutMs = _setup.connectTimeoutMs;
    options.sendTimeoutMs = _setup.sendTimeoutMs;
    options.maxJsonBytes = _setup.maxJsonAnswerBytes;
    options.maxRawBytes = _setup.maxRawAnswerBytes;
    _httpClient = new ApiHttpClient(options, this);
}

BaseApiWrapper::~BaseApiWrapper() = default;

// Changes the response in place, replacing its description with or without an account. Codes 401
// and 402 invalidate the token with a reason, 403 only the SToken. The result is false on every
// path.
bool BaseApiWrapper::responseCodeInterceptor(IResponse &response) const
{
    ApiAccount *account = _setup.account;
    switch (response.code()) {
    case 401:
        if (account)
            account->invalidToken(ApiAccount::InvalidReason::expired);
        response.rewriteDesc(QStringLiteral("认证失效，请重新登录"));
        break;
    case 402:
        if (account)
            account->invalidToken(ApiAccount::InvalidReason::userLoginLimit);
        response.rewriteDesc(QStringLiteral("当前设备被挤下线"));
        break;
    case 403:
        if (account)
            account->invalidSToken();
        response.rewriteDesc(QStringLiteral("认证失效，请稍后重试"));
        break;
    default:
        break;
    }
    return false;
}

ApiError BaseApiWrapper::handError(const ApiHttpError &error) const
{
    using Type = ApiHttpError::Type;
    switch (error.type()) {
    case Type::connectTimeout:
        return ApiError(0, QStringLiteral("连接超时，请检查您的网络设置"));
    case Type::sendTimeout:
        return ApiError(0, QStringLiteral("请求超时，请检查您的网络设置"));
    case Type::receiveTimeout:
        return ApiError(0, QStringLiteral("响应超时，请检查您的网络设置"));
    case Type::cancel:
        return ApiError(0, error.message().isEmpty() ? QStringLiteral("请求被取消") : error.message());
    case Type::response: {
        const ApiAnswer &answer = *error.answer;
        if (answer.dataIsJson && answer.data.is_object()) {
            try {
                auto response = ApiResponse::fromJson(answer.data);
                // A body that names no failure would turn a failing status into "成功".
                if (!response->isSuccess())
                    return ApiError(response->code(), response->desc(), response);
            } catch (const DtoParseError &) {
                // not an envelope: reported by its status below
            }
        }
        // The minus sign keeps HTTP statuses apart from envelope codes: a 502 without an envelope
        // becomes code -502, and a missing status becomes 0.
        const int status = answer.statusCode.value_or(0);
        return ApiError(
            -status, answer.statusMessage.isEmpty() ? QStringLiteral("请求错误") : answer.statusMessage);
    }
    case Type::other:
        break;
    }
    if (error.networkError) {
        using Kind = NetworkFailure::Kind;
        // Only a refused connection is reported as the service being down; lost, unresolved,
        // timed-out and proxy failures share one message about the user's network.
        switch (const Kind kind = NetworkFailure::kindOf(*error.networkError)) {
        case Kind::refused:
            return ApiError(0, QStringLiteral("服务暂时不可用"));
        case Kind::closed:
        case Kind::hostNotFound:
        case Kind::timedOut:
        case Kind::interrupted:
        case Kind::proxyRefused:
        case Kind::proxyClosed:
        case Kind::proxyNotFound:
        case Kind::proxyTimedOut:
        case Kind::other:
            return ApiError(0, QStringLiteral("当前网络不可用，请检查您的网络设置"));
        default:
            // The rest (TLS, redirects, the protocol) in the author's words, not the library's.
            return ApiError(0, NetworkFailure::text(kind));
        }
    }
    return ApiError(0, error.message().isEmpty() ? QStringLiteral("null") : error.message());
}

// The reference points into the response, so it holds only while the caller keeps the response.
const Json &BaseApiWrapper::nonNullData(const std::shared_ptr<IResponse> &response) const
{
    if (response->data().is_null())
        throw ApiError(0, QStringLiteral("响应数据不能为空"), response);
    return response->data();
}

void BaseApiWrapper::fail(const std::shared_ptr<IResponse> &response) const
{
    // Must run before the error is built, because it rewrites the description: code 402 leaves as
    // an ApiError with the text "当前设备被挤下线".
    responseCodeInterceptor(*response);
    throw ApiError(response->code(), response->desc(), response);
}

void BaseApiWrapper::logFailure(const std::exception &error) const
{
    _setup.error(QStringLiteral("handleResult:") + QString::fromUtf8(error.what()) + QLatin1Char('\n'));
}

void BaseApiWrapper::transformVoid(const std::shared_ptr<IResponse> &response) const
{
    // The data part is not looked at, so a success with null data passes here, unlike in
    // transform.
    if (!response->isSuccess())
        fail(response);
}

void BaseApiWrapper::failBytes(const QByteArray &bytes, std::exception_ptr failure) const
{
    std::shared_ptr<ApiResponse> response;
    try {
        std::optional<Json> envelope
            = JsonFields::parseOutside(std::string_view(bytes.constData(), bytes.size()));
        // Thrown only to reach the handler below, so bytes that are no JSON and JSON that is no
        // envelope end the same way.
        if (!envelope)
            throw DtoParseError(QStringLiteral("响应数据格式错误"));
        response = ApiResponse::fromJson(*envelope);
    } catch (const std::exception &) {
        // Neither form: the first decoding error is logged and is the call's error.
        QString first;
        try {
            // The text of an exception_ptr can be read only by rethrowing it, so the failure is
            // thrown once for the log and again below for the caller, with its type kept.
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            first = QString::fromUtf8(error.what());
        }
        _setup.error(QStringLiteral("handleResult:") + first + QLatin1Char('\n')
            + QString::number(bytes.size()) + QStringLiteral(" bytes"));
        std::rethrow_exception(failure);
    }
    // An envelope ends as ApiError whatever its code, since the caller expected other bytes.
    responseCodeInterceptor(*response);
    throw ApiError(response->code(), response->desc(), response);
}
