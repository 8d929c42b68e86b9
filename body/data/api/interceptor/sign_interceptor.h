#pragma once

#include "data/api/api_interceptor.h"
#include "data/api/api_setup.h"

// Signs requests marked with sign1: the body's values go out under the keys a, b, c … in the body's
// key order, with a digest over the values, the endpoint's constant and the current time window
// under the key named by sign1.
class SignInterceptor : public ApiInterceptor
{
public:
    explicit SignInterceptor(ApiSetup setup);

    QCoro::Task<ApiNext> onRequest(ApiRequest &request) override;

    // The signed form of a body; the digest text appends the constant and the window number.
    static Json signBody(
        const Json &body, const QString &field, const QString &constant, qint64 windowNumber);

private:
    ApiSetup _setup;
};
