/*
 * Replaces the body of marked requests with a signed form. onRequest takes the sign extras out,
 * checks them and works out the window number; signBody then builds the lettered body and the
 * digest text in one pass, so both follow the same key order.
 */
#include "data/api/interceptor/sign_interceptor.h"

#include "util/cryptos.h"

SignInterceptor::SignInterceptor(ApiSetup setup)
    : _setup(std::move(setup))
{ }

Json SignInterceptor::signBody(
    const Json &body, const QString &field, const QString &constant, qint64 windowNumber)
{
    std::string text;
    Json signedBody = Json::object();
    char position = 'a';
    for (const auto &[key, value] : body.items()) {
        // A null value uses up its letter but is left out: true, null, 7 in this order give the
        // text "17" and the keys a = 1 and c = 7.
        const std::string letter(1, position++);
        if (value.is_boolean()) {
            text += value.get<bool>() ? "1" : "0";
            signedBody[letter] = value.get<bool>() ? 1 : 0;
        } else if (value.is_string()) {
            text += value.get_ref<const std::string &>();
            signedBody[letter] = value;
        } else if (!value.is_null()) {
            // dump would put quotes around a string, which is why strings are handled apart.
            text += value.dump();
            signedBody[letter] = value;
        }
    }
    const QString digest
        = Cryptos::md5Text(QString::fromStdString(text) + constant + QString::number(windowNumber));
    signedBody[field.toStdString()] = digest.toStdString();
    return signedBody;
}

QCoro::Task<ApiNext> SignInterceptor::onRequest(ApiRequest &request)
{
    if (!request.hasExtra("sign1"))
        co_return ApiNext::pass();
    const Json field = request.extras["sign1"];
    const Json constant = request.extras.value("sign2", Json());
    qint64 window = _setup.signWindow;
    if (auto it = request.extras.find("sign3"); it != request.extras.end() && it->is_number_integer())
        window = it->get<qint64>();
    // With the marks gone, a second pass through this hook would not sign the signed body again.
    request.extras.erase("sign1");
    request.extras.erase("sign2");
    request.extras.erase("sign3");
    if (!request.body || !request.body->is_object())
        co_return ApiNext::reject(QStringLiteral("参数签名接口的参数必须是Map类型"));
    // A request that cannot be signed goes out as it is.
    if (!field.is_string() || window <= 0)
        co_return ApiNext::pass();
    const QString constantText
        = constant.is_string() ? QString::fromStdString(constant.get<std::string>()) : QString();
    // Integer division numbers the window: with a window of 60000, times 120000 to 179999 all give
    // 2.
    request.body = signBody(
        *request.body, QString::fromStdString(field.get<std::string>()), constantText, _setup.now() / window);
    co_return ApiNext::pass();
}
