/*
 * Supplies what is particular to WeChat in the web sign-in: the window, the QR-code page's address
 * and the exchange that WebOpenApi runs once it has the code. The page and the exchange use
 * different hosts from the configuration, wxOpenHost and wxApiHost. The exchange makes two
 * requests: the token answer gives the openid, and both values then fetch the profile.
 */
#include "module/open/wx_open_api.h"

#include "module/open/open_answer.h"
#include "module/open/open_http.h"

#include <QJsonValue>

namespace {

// The last parameter is the callback address, left unnamed because this token request does not
// send it. It must stay, as the signature has to fit Provider::exchange.
QCoro::Task<LoginResult> wxExchange(std::shared_ptr<OpenHttp> http, OpenConfig config, QString code, QString)
{
    const QString tokenFailure = QStringLiteral("获取AccessToken失败");
    const QUrl tokenUrl = OpenHttp::address(config.wxApiHost, QStringLiteral("/sns/oauth2/access_token"),
        {{QStringLiteral("appid"), config.wxAppId}, {QStringLiteral("secret"), config.wxAppSecret},
            {QStringLiteral("code"), code},
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}});
    auto askingToken = http->post(tokenUrl, tokenFailure);
    const QJsonObject token = co_await std::move(askingToken);
    const QString accessToken = OpenAnswer::text(token, "access_token", tokenFailure);
    // Needed only to ask for the profile; it does not reach the result.
    const QString openId = OpenAnswer::text(token, "openid", tokenFailure);

    const QString infoFailure = QStringLiteral("获取UserInfo失败");
    const QUrl infoUrl = OpenHttp::address(config.wxApiHost, QStringLiteral("/sns/userinfo"),
        {{QStringLiteral("access_token"), accessToken}, {QStringLiteral("openid"), openId},
            {QStringLiteral("lang"), QStringLiteral("zh_CN")}});
    auto askingInfo = http->get(infoUrl, infoFailure);
    const QJsonObject info = co_await std::move(askingInfo);
    LoginResult result;
    // The result's openId carries the unionid, as with QQ, and a profile without one is read with
    // the profile step's failure text.
    result.openId = OpenAnswer::text(info, "unionid", infoFailure);
    result.name = OpenAnswer::text(info, "nickname", infoFailure);
    result.avatar = OpenAnswer::text(info, "headimgurl", infoFailure);
    // The JSON value is passed as it is, because genderOf must tell a number from text or an
    // absent field.
    result.gender = WXOpenApi::genderOf(info.value(QStringLiteral("sex")));
    co_return result;
}

} // namespace

WXOpenApi::WXOpenApi(QObject *parent)
    : WebOpenApi(provider(), parent)
{ }

WebOpenApi::Provider WXOpenApi::provider()
{
    Provider p;
    p.platform = OpenPlatform::wx;
    p.title = QStringLiteral("微信登录");
    p.size = QSize(366, 466);
    p.callbackPath = QStringLiteral("/cb/wx");
    p.cancelText = QStringLiteral("取消微信登录");
    p.authorizeUrl = [](const OpenConfig &config, const QString &state, const QString &callback) {
        // "wechat_redirect" is handed over as an argument of its own, apart from the list of query
        // parameters.
        return OpenHttp::address(config.wxOpenHost, QStringLiteral("/connect/qrconnect"),
            {{QStringLiteral("appid"), config.wxAppId}, {QStringLiteral("redirect_uri"), callback},
                {QStringLiteral("response_type"), QStringLiteral("code")},
                {QStringLiteral("scope"), QStringLiteral("snsapi_login")}, {QStringLiteral("state"), state}},
            QStringLiteral("wechat_redirect"));
    };
    p.exchange = wxExchange;
    return p;
}

qint64 WXOpenApi::genderOf(const QJsonValue &sex)
{
    // Only a JSON number counts: the text "1" gives 0, as does an absent field.
    if (!sex.isDouble())
        return 0;
    const double value = sex.toDouble();
    // Compared as a double without rounding, so 2 gives 2, while 1.5 or 3 gives 0.
    return value == 1 ? 1 : value == 2 ? 2 : 0;
}
