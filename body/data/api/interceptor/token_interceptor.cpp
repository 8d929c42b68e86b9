/*
 * Gives outgoing requests the account's token and repairs calls whose short token was refused.
 * onRequest queues on one lock while decide passes, rejects, answers locally or sets the header;
 * onResponse queues on another and replays after code 403. Both use getShortToken, which asks for
 * the user information with the long token and lets the account take the short token from it. The
 * shared state is the account's short token: comparing it with the one a request carried shows
 * whether another call has already renewed it. Fetches and replays go through a private client
 * that is not given this interceptor here, so they do not wait on these locks.
 */
#include "data/api/interceptor/token_interceptor.h"

#include "data/api/api_account.h"
#include "data/api/api_response.h"
#include "data/api/interceptor/api_log_interceptor.h"
#include "data/api/interceptor/api_log_mask.h"

namespace {

const QString userInfoPath = QStringLiteral("/primary/user/info");

} // namespace

TokenInterceptor::TokenInterceptor(ApiSetup setup, ApiHttpClient::Options options)
    : _setup(std::move(setup))
    , _client(std::make_unique<ApiHttpClient>(options))
{
    // The lambda may hold this, because the client that owns the logger is itself owned by this
    // object and is destroyed before _setup.
    if (_setup.debug)
        _client->addInterceptor(
            std::make_unique<ApiLogInterceptor>([this](const QString &line) { print(line); },
                options.connectTimeoutMs, options.sendTimeoutMs, options.receiveTimeoutMs));
}

TokenInterceptor::~TokenInterceptor() = default;

void TokenInterceptor::print(const QString &message) const
{
    if (!_setup.debug)
        return;
    const QString stars(50, QLatin1Char('*'));
    _setup.info(stars + QStringLiteral(" 获取Token ") + stars + QStringLiteral(" => ") + message);
}

QCoro::Task<ApiNext> TokenInterceptor::onRequest(ApiRequest &request)
{
    // A call cancelled while it waits for its turn leaves the queue.
    const bool locked = co_await _requestLock.lock(request.cancelToken.data());
    // The lock is not held in this case, so no guard may be made for it.
    if (!locked)
        co_return cancelled(request);
    AsyncMutexGuard guard(_requestLock);
    // Awaited here instead of handing on the task, so that the guard lives until decide, including
    // a token fetch, has finished.
    co_return co_await decide(request);
}

QCoro::Task<ApiNext> TokenInterceptor::decide(ApiRequest &request)
{
    if (request.hasExtra("ignoreToken"))
        co_return ApiNext::pass();
    ApiAccount *account = _setup.account;
    // A Token header set by the caller is kept. Only the refresh path is handled further, and it
    // is answered here without being sent on.
    if (request.hasHeader("Token")) {
        if (request.path != QLatin1String("/refreshSToken"))
            co_return ApiNext::pass();
        const bool logged = account && account->isUserLogged();
        // Fetches only if the refused token is still the current one. If three calls bring old
        // token A, the first fetches B, and the other two find B in the account and are answered
        // at once.
        if (!logged || request.header("Token") == account->sToken()) {
            print(QStringLiteral("刷新业务令牌 oldToken:") + ApiLogMask::mask);
            const std::optional<QString> token = co_await getShortToken(request.cancelToken);
            if (!token)
                co_return invalid(request);
        } else {
            print(QStringLiteral("刷新业务令牌 使用新的业务令牌"));
        }
        // The answer carries no token; the caller finds the new one in the account.
        ApiAnswer answer;
        answer.request = request;
        answer.statusCode = 200;
        answer.statusMessage = QStringLiteral("success");
        answer.data = Json {{"code", 200}};
        answer.dataIsJson = true;
        co_return ApiNext::resolve(std::move(answer));
    }
    if (!account || !account->isUserLogged()) {
        print(QStringLiteral("未登录，取消请求 ") + request.path);
        co_return ApiNext::reject(QStringLiteral("请先登录账号再操作"));
    }
    // This call supplies the short token, so it must not depend on having one.
    if (request.path == userInfoPath) {
        request.headers.insert("Token", account->token().toUtf8());
        co_return ApiNext::pass();
    }
    // The request lock is held during the fetch, so calls queued behind this one find the token
    // already set.
    if (account->sToken().isEmpty()) {
        print(QStringLiteral("没有业务令牌，开始获取业务令牌 ") + request.path);
        const std::optional<QString> token = co_await getShortToken(request.cancelToken);
        if (!token) {
            print(QStringLiteral("用户令牌异常，取消请求 ") + request.path);
            co_return invalid(request);
        }
    }
    request.headers.insert("Token", account->sToken().toUtf8());
    co_return ApiNext::pass();
}

ApiNext TokenInterceptor::cancelled(const ApiRequest &request)
{
    return ApiNext::reject(request.cancelToken ? request.cancelToken->message() : QString());
}

ApiNext TokenInterceptor::invalid(const ApiRequest &request)
{
    // An aborted fetch also yields no token, so cancellation is checked first to give the caller
    // its message.
    if (request.cancelToken && request.cancelToken->isCancelled())
        return cancelled(request);
    return ApiNext::reject(QStringLiteral("失效操作"));
}

// The fetch is aborted when the call that started it is cancelled.
QCoro::Task<std::optional<QString>> TokenInterceptor::getShortToken(QPointer<ApiCancelToken> cancel)
{
    ApiAccount *account = _setup.account;
    if (!account)
        co_return std::nullopt;
    ApiRequest request;
    request.path = userInfoPath;
    QString base = _setup.appHost.trimmed();
    // The path starts with a slash, so trailing ones are removed to avoid a double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    request.url = QUrl(base + userInfoPath);
    request.headers.insert("Token", account->token().toUtf8());
    request.body = Json {{"section", int(UserInfoDto::basicSection)}};
    request.cancelToken = cancel;
    std::optional<ApiAnswer> answer;
    QString failure;
    try {
        answer = co_await _client->fetch(request);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    std::shared_ptr<ApiResponse> response;
    std::optional<UserInfoDto> info;
    if (answer) {
        try {
            if (!answer->dataIsJson)
                throw DtoParseError(QStringLiteral("响应数据格式错误"));
            response = ApiResponse::fromJson(answer->data);
            // The data is parsed only for 200, so a refusal without user information still reaches
            // the switch below.
            if (response->code() == 200)
                info = UserInfoDto::fromJson(response->data());
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    // Tests isNull, not isEmpty, because an exception with an empty text must stop here too. Past
    // this point response is set, and so is info when the code is 200.
    if (!failure.isNull()) {
        _setup.error(QStringLiteral("获取业务令牌 ") + failure);
        co_return std::nullopt;
    }
    switch (response->code()) {
    case 200: {
        co_await account->fillUserInfo(std::move(*info));
        // An empty token after the update counts as none, so no request goes out with a blank
        // header.
        const QString token = account->sToken();
        co_return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
    }
    // Codes 401 and 402 invalidate the account's token; other codes leave the account alone and
    // fail only this call.
    case 401:
        account->invalidToken(ApiAccount::InvalidReason::expired);
        break;
    case 402:
        account->invalidToken(ApiAccount::InvalidReason::userLoginLimit);
        break;
    default:
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<ApiNext> TokenInterceptor::onResponse(ApiAnswer &answer)
{
    const bool locked = co_await _responseLock.lock(answer.request.cancelToken.data());
    if (!locked)
        co_return ApiNext::pass();
    AsyncMutexGuard guard(_responseLock);
    ApiAccount *account = _setup.account;
    // The order matters: value() throws on anything but an object, so is_object comes first.
    if (!answer.isOk() || !answer.dataIsJson || !answer.data.is_object()
        || answer.data.value("code", Json()) != 403 || !account || !account->isUserLogged()
        || answer.request.hasExtra("ignoreToken"))
        co_return ApiNext::pass();
    // A request that went out with the long token (the user information, a sign-out) is not about the
    // short token: replaying it with one would be refused and could end the login.
    if (answer.request.path == userInfoPath || answer.request.header("Token") == account->token())
        co_return ApiNext::pass();
    const QString path = answer.request.path;
    std::optional<QString> token;
    // If two calls sent with A are both refused, the first fetches B and the second sees that A is
    // no longer current and replays with B.
    if (answer.request.header("Token") == account->sToken()) {
        print(QStringLiteral("获取新的业务令牌 ") + path);
        token = co_await getShortToken(answer.request.cancelToken);
    } else {
        print(QStringLiteral("使用新的业务令牌 ") + path);
        if (!account->sToken().isEmpty())
            token = account->sToken();
    }
    // Without a token the caller gets the original 403 answer.
    if (!token)
        co_return ApiNext::pass();
    ApiRequest replay = answer.request;
    replay.headers.insert("Token", token->toUtf8());
    std::optional<ApiAnswer> second;
    try {
        second = co_await _client->fetch(replay);
    } catch (const std::exception &error) {
        _setup.error(QStringLiteral("处理业务令牌失效 ") + QString::fromUtf8(error.what()));
    }
    // The second answer is taken as it is, even if its body says 403 again, so there is no further
    // replay. If the replay failed, the first answer stands.
    if (second && second->isOk())
        co_return ApiNext::resolve(std::move(*second));
    co_return ApiNext::pass();
}
