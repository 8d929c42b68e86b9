/*
 * Declares an interceptor whose private helpers collect a block of text in one buffer, which a
 * callback receives when the block is complete.
 */
#pragma once

#include "data/api/api_interceptor.h"

#include <functional>

// Writes every request, answer and failure as one block of lines, secrets masked.
class ApiLogInterceptor : public ApiInterceptor
{
public:
    using Print = std::function<void(const QString &)>;

    ApiLogInterceptor(Print print, int connectTimeoutMs, int sendTimeoutMs, int receiveTimeoutMs);

    QCoro::Task<ApiNext> onRequest(ApiRequest &request) override;
    QCoro::Task<ApiNext> onResponse(ApiAnswer &answer) override;
    void onError(const ApiHttpError &error) override;

private:
    void printKV(const QString &key, const QString &value);
    void printAll(const QString &text);
    void printResponse(const ApiAnswer &answer);
    void flush();

    Print _print;
    int _connectTimeoutMs;
    int _sendTimeoutMs;
    int _receiveTimeoutMs;
    // Empty between hooks, since each hook ends with flush. Helpers only append to it.
    QString _buffer;
};
