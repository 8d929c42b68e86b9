/*
 * Sends the sign-in, code, password and bound-account calls of the app service as coroutines. Each
 * request builds a JSON body, takes its endpoint from AppEndpoints and awaits the service, which
 * gives back a typed object or, for calls without a result, just completes. Nothing is caught
 * here, so a failure reaches the awaiting caller as it was thrown. Text parameters are taken by
 * value so that they live in the coroutine frame across suspensions, while the cancel token is a
 * raw pointer that is only passed on.
 */
#include "data/api/app_api.h"

#include "data/api/app_api_calls.h"

using namespace JsonFields;

// Both references are only stored, so the wrapper and the service must outlive this object.
// ApiWrapper declares its services ahead of _app, and members are destroyed in reverse order.
AppApi::AppApi(BaseApiWrapper &root, ApiService &service)
    : _root(root)
    , _service(service)
{ }

QCoro::Task<QString> AppApi::deviceName() const
{
    // The setup may have no source for the name; the result is then an empty string and the
    // sign-in still goes ahead.
    const auto &name = _root.setup().deviceName;
    if (!name)
        co_return QString();
    co_return co_await name();
}

QCoro::Task<LoginDto> AppApi::loginEasy(LoginRo ro, ApiCancelToken *cancel)
{
    // The name is awaited first because toJson needs it. The cancel token does not reach this
    // step, only the service call below.
    const QString device = co_await deviceName();
    Json body = ro.toJson(device);
    co_return co_await _service.callObject<LoginDto>(AppEndpoints::loginEasy(), std::move(body), cancel);
}

QCoro::Task<LoginDto> AppApi::login(qint64 type, QString identity, QString device, ApiCancelToken *cancel)
{
    // Unlike loginEasy, the caller supplies the device name here, and the credential key is sent
    // with an empty text.
    Json body
        = {{"type", type}, {"identity", toStd(identity)}, {"credential", ""}, {"device", toStd(device)}};
    co_return co_await _service.callObject<LoginDto>(AppEndpoints::login(), std::move(body), cancel);
}

QCoro::Task<LoginDto> AppApi::registerAccount(qint64 type, QString identity,
    std::optional<QString> credential, QString ticket, QString name, QString avatar, qint64 gender,
    QString device, ApiCancelToken *cancel)
{
    Json body = {{"type", type}, {"identity", toStd(identity)}, {"credential", text(credential)},
        {"ticket", toStd(ticket)}, {"name", toStd(name)}, {"avatar", toStd(avatar)}, {"gender", gender},
        {"device", toStd(device)}};
    co_return co_await _service.callObject<LoginDto>(
        AppEndpoints::registerAccount(), std::move(body), cancel);
}

QCoro::Task<SendValidCodeDto> AppApi::sendValidCode(qint64 usage, QString receiver, ApiCancelToken *cancel)
{
    Json body = {{"usage", usage}, {"receiver", toStd(receiver)}};
    co_return co_await _service.callObject<SendValidCodeDto>(
        AppEndpoints::sendValidCode(), std::move(body), cancel);
}

QCoro::Task<CheckValidCodeDto> AppApi::checkValidCode(
    qint64 usage, QString receiver, QString code, ApiCancelToken *cancel)
{
    Json body = {{"usage", usage}, {"receiver", toStd(receiver)}, {"code", toStd(code)}};
    co_return co_await _service.callObject<CheckValidCodeDto>(
        AppEndpoints::checkValidCode(), std::move(body), cancel);
}

QCoro::Task<> AppApi::forgetSetPassword(QString password, QString ticket, ApiCancelToken *cancel)
{
    // The keys are those of changePassword; the calls differ in the endpoint, which here carries
    // the ignoreToken extra.
    Json body = {{"type", 1}, {"password", toStd(password)}, {"ticket", toStd(ticket)}};
    co_await _service.callVoid(AppEndpoints::forgetSetPassword(), std::move(body), cancel);
}

QCoro::Task<SendVerifyCodeDto> AppApi::sendVerifyCode(qint64 usage, ApiCancelToken *cancel)
{
    Json body = {{"usage", usage}};
    co_return co_await _service.callObject<SendVerifyCodeDto>(
        AppEndpoints::sendVerifyCode(), std::move(body), cancel);
}

QCoro::Task<CheckVerifyCodeDto> AppApi::checkVerifyCode(
    qint64 usage, QString unique, QString code, ApiCancelToken *cancel)
{
    Json body = {{"usage", usage}, {"unique", toStd(unique)}, {"code", toStd(code)}};
    co_return co_await _service.callObject<CheckVerifyCodeDto>(
        AppEndpoints::checkVerifyCode(), std::move(body), cancel);
}

QCoro::Task<> AppApi::changePassword(QString password, QString ticket, ApiCancelToken *cancel)
{
    Json body = {{"type", 1}, {"password", toStd(password)}, {"ticket", toStd(ticket)}};
    co_await _service.callVoid(AppEndpoints::changePassword(), std::move(body), cancel);
}

QCoro::Task<> AppApi::changeAccount(QString verifyTicket, QString validTicket, ApiCancelToken *cancel)
{
    Json body = {{"type", 1}, {"verifyTicket", toStd(verifyTicket)}, {"validTicket", toStd(validTicket)}};
    co_await _service.callVoid(AppEndpoints::changeAccount(), std::move(body), cancel);
}

QCoro::Task<> AppApi::verifyAccount(QString password, ApiCancelToken *cancel)
{
    Json body = {{"password", toStd(password)}};
    co_await _service.callVoid(AppEndpoints::verifyAccount(), std::move(body), cancel);
}

QCoro::Task<> AppApi::bindThirdAccount(
    qint64 type, QString identity, std::optional<QString> hint, ApiCancelToken *cancel)
{
    Json body = {{"type", type}, {"identity", toStd(identity)}, {"hint", text(hint)}};
    co_await _service.callVoid(AppEndpoints::bindThirdAccount(), std::move(body), cancel);
}

QCoro::Task<> AppApi::logout(std::optional<QString> token, ApiCancelToken *cancel)
{
    // Without a token the map stays empty and this call adds no Token header; a present but empty
    // string still adds the header, with an empty value.
    ApiHeaders headers;
    if (token)
        headers.insert("Token", token->toUtf8());
    co_await _service.callVoid(AppEndpoints::logout(), Json::object(), cancel, std::move(headers));
}

QCoro::Task<> AppApi::refreshSToken(std::optional<QString> sToken, ApiCancelToken *cancel)
{
    // The caller's short token travels in the Token header, the same name that logout uses, and
    // the body is an empty object.
    ApiHeaders headers;
    if (sToken)
        headers.insert("Token", sToken->toUtf8());
    co_await _service.callVoid(AppEndpoints::refreshSToken(), Json::object(), cancel, std::move(headers));
}
