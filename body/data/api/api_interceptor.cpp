/*
 * Default hooks that let requests and answers pass unchanged and ignore errors, so a stage
 * overrides only what it needs.
 */
#include "data/api/api_interceptor.h"

QCoro::Task<ApiNext> ApiInterceptor::onRequest(ApiRequest &request)
{
    co_return ApiNext::pass();
}

QCoro::Task<ApiNext> ApiInterceptor::onResponse(ApiAnswer &answer)
{
    co_return ApiNext::pass();
}

void ApiInterceptor::onError(const ApiHttpError &error) { }
