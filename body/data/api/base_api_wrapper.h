#pragma once

#include "data/api/api_account.h"
#include "data/api/api_error.h"
#include "data/api/api_http_client.h"
#include "data/api/api_setup.h"

#include <QObject>

#include <functional>
#include <optional>

// The root of the REST client: the one HTTP client with its options, the result handling of
// envelopes and the mapping of failures to ApiError.
class BaseApiWrapper : public QObject
{
public:
    explicit BaseApiWrapper(ApiSetup setup, QObject *parent = nullptr);
    ~BaseApiWrapper() override;

    ApiHttpClient *httpClient() const { return _httpClient; }
    const ApiSetup &setup() const { return _setup; }
    ApiAccount *account() const { return _setup.account; }
    QString getDevice() const { return _setup.device; }

    // The account effects of the result codes 401, 402 and 403 and their messages.
    bool responseCodeInterceptor(IResponse &response) const;
    // A failure of the HTTP client as the caller sees it.
    ApiError handError(const ApiHttpError &error) const;

    // An envelope without result: nothing on success, else ApiError.
    void transformVoid(const std::shared_ptr<IResponse> &response) const;

    // An envelope whose data object becomes T; null data fails with "响应数据不能为空".
    template<typename T, typename Parse>
    T transform(const std::shared_ptr<ApiResponse> &response, Parse parse) const
    {
        return handle<T>(response, [&]() -> T { return parse(nonNullData(response)); });
    }
    // The same where a null data part is a valid answer.
    template<typename T, typename Parse>
    std::optional<T> transformOptional(const std::shared_ptr<ApiResponse> &response, Parse parse) const
    {
        return handle<std::optional<T>>(response, [&]() -> std::optional<T> {
            if (response->data().is_null())
                return std::nullopt;
            return parse(response->data());
        });
    }
    // An envelope whose data array becomes T.
    template<typename T, typename Parse>
    T transformList(const std::shared_ptr<ApiResponseList> &response, Parse parse) const
    {
        return handle<T>(response, [&]() -> T { return parse(nonNullData(response)); });
    }
    // Every element of the data array, each a JSON object, read by the element parser.
    template<typename T, typename Parse>
    std::vector<T> transformObjects(const std::shared_ptr<ApiResponseList> &response, Parse parse) const
    {
        return transformList<std::vector<T>>(
            response, [&](const Json &array) { return JsonFields::objectList<T>(array, parse); });
    }

    // A raw-bytes answer read by parse; bytes that parse refuses are read as an envelope and fail as
    // its ApiError, and bytes that are no envelope either fail with the parse failure.
    template<typename T, typename Parse> T transformBytes(const QByteArray &bytes, Parse parse) const
    {
        try {
            return parse(bytes);
        } catch (const std::exception &) {
            failBytes(bytes, std::current_exception());
        }
    }

private:
    [[noreturn]] void failBytes(const QByteArray &bytes, std::exception_ptr failure) const;
    const Json &nonNullData(const std::shared_ptr<IResponse> &response) const;
    void fail(const std::shared_ptr<IResponse> &response) const;
    void logFailure(const std::exception &error) const;

    template<typename T, typename Body> T handle(const std::shared_ptr<IResponse> &response, Body body) const
    {
        if (!response->isSuccess())
            fail(response);
        try {
            return body();
        } catch (const ApiError &) {
            throw;
        } catch (const std::exception &error) {
            logFailure(error);
            throw;
        }
    }

    ApiSetup _setup;
    ApiHttpClient *_httpClient;
};
