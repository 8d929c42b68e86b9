#pragma once

#include "data/api/api_http_error.h"

#include <QCoroTask>

// What a stage decides: pass on, answer itself (later stages skipped), or reject as cancelled.
struct ApiNext
{
    enum class Kind { pass, resolve, reject };

    Kind kind = Kind::pass;
    std::optional<ApiAnswer> answer;
    QString message;

    static ApiNext pass() { return {}; }
    static ApiNext resolve(ApiAnswer answer) { return {Kind::resolve, std::move(answer), {}}; }
    static ApiNext reject(QString message) { return {Kind::reject, std::nullopt, std::move(message)}; }
};

// One stage of the client's chain. Request stages run in installation order, answers with a success
// status pass the response stages in the same order, failures only the error handlers.
class ApiInterceptor
{
public:
    virtual ~ApiInterceptor() = default;

    virtual QCoro::Task<ApiNext> onRequest(ApiRequest &request);
    virtual QCoro::Task<ApiNext> onResponse(ApiAnswer &answer);
    virtual void onError(const ApiHttpError &error);
};
