#pragma once

#include "data/api/api_interceptor.h"
#include "data/api/api_setup.h"

class ApiAccount;

// Keeps answers of requests marked lifecycle in the folder "lifecycle" of the cache folder, for as
// long as the answer's lifecycle header (expiry, seconds since the epoch) allows. A cache file holds
// the expiry as 4 bytes big-endian, then the answer body. The key holds the account's uid, so no
// account is served another one's answers.
class LifeInterceptor : public ApiInterceptor
{
public:
    explicit LifeInterceptor(ApiSetup setup);

    QCoro::Task<ApiNext> onRequest(ApiRequest &request) override;
    QCoro::Task<ApiNext> onResponse(ApiAnswer &answer) override;

    // The cache file of a request.
    QString cacheFile(const ApiRequest &request) const;

private:
    ApiSetup _setup;
};
