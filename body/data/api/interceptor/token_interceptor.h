#pragma once

#include "data/api/api_http_client.h"
#include "data/api/api_setup.h"
#include "data/api/async_mutex.h"

#include <memory>

// Puts the account's token into the Token header: the long token for the user information, the
// short business token for everything else (fetched first when there is none), answers the
// short-token refresh inside the program and replays a request once when its short token was
// refused. Requests pass one at a time, so a burst of calls fetches the short token once.
class TokenInterceptor : public ApiInterceptor
{
public:
    TokenInterceptor(ApiSetup setup, ApiHttpClient::Options options);
    ~TokenInterceptor() override;

    QCoro::Task<ApiNext> onRequest(ApiRequest &request) override;
    QCoro::Task<ApiNext> onResponse(ApiAnswer &answer) override;

private:
    QCoro::Task<ApiNext> decide(ApiRequest &request);
    QCoro::Task<std::optional<QString>> getShortToken(QPointer<ApiCancelToken> cancel);
    // The rejection of a cancelled call, with the cancel's message.
    static ApiNext cancelled(const ApiRequest &request);
    // "失效操作", or the cancellation when the call was cancelled meanwhile.
    static ApiNext invalid(const ApiRequest &request);
    void print(const QString &message) const;

    ApiSetup _setup;
    std::unique_ptr<ApiHttpClient> _client;
    AsyncMutex _requestLock;
    AsyncMutex _responseLock;
};
