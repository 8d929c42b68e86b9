/*
 * Supplies what is particular to Weibo in the web sign-in: the window, the authorisation address
 * and the exchange that WebOpenApi runs once it has the code. The exchange needs two requests,
 * because the token answer already names the user by uid. The profile is then fetched with the
 * token and that uid.
 */
#include "module/open/wb_open_api.h"

#include "module/open/open_answer.h"
#include "module/open/open_http.h"

namespace {

QCoro::Task<LoginResult> wbExchange(
    std::shared_ptr<OpenHttp> http, OpenConfig config, QString code, QString callback)
{
    const QString tokenFailure = QStringLiteral("获取AccessToken失败");
    const QUrl tokenUrl = OpenHttp::address(config.wbHost, QStringLiteral("/oauth2/access_token"),
        {{QStringLiteral("client_id"), config.wbClientId},
            {QStringLiteral("client_secret"), config.wbClientSecret},
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("redirect_uri"), callback}, {QStringLiteral("code"), code}});
    // A POST, unlike QQ's token request. The parameters are already in the address, and no body is
    // passed.
    auto askingToken = http->post(tokenUrl, tokenFailure);
    const QJsonObject token = co_await std::move(askingToken);
    const QString accessToken = OpenAnswer::text(token, "access_token", tokenFailure);
    // The uid is accepted as text or as a number and is text from here on, as the profile address
    // needs it.
    const QString uid = OpenAnswer::textOrNumber(token, "uid", tokenFailure);

    const QString infoFailure = QStringLiteral("获取UserInfo失败");
    const QUrl infoUrl = OpenHttp::address(config.wbHost, QStringLiteral("/2/users/show.json"),
        {{QStringLiteral("access_token"), accessToken}, {QStringLiteral("uid"), uid}});
    auto askingInfo = http->get(infoUrl, infoFailure);
    const QJsonObject info = co_await std::move(askingInfo);
    LoginResult result;
    // The identity is the profile's idstr, already text, and not the uid of the token answer,
    // which only selects the profile.
    result.openId = OpenAnswer::text(info, "idstr", infoFailure);
    result.name = OpenAnswer::text(info, "screen_name", infoFailure);
    result.avatar = OpenAnswer::text(info, "avatar_hd", infoFailure);
    // An absent gender becomes an empty string and so 0; it does not fail the login.
    result.gender = WBOpenApi::genderOf(info.value(QStringLiteral("gender")).toString());
    co_return result;
}

} // namespace

WBOpenApi::WBOpenApi(QObject *parent)
    : WebOpenApi(provider(), parent)
{ }

WebOpenApi::Provider WBOpenApi::provider()
{
    Provider p;
    p.platform = OpenPlatform::wb;
    p.title = QStringLiteral("微博登录");
    p.size = QSize(580, 440);
    p.callbackPath = QStringLiteral("/cb/wb");
    p.cancelText = QStringLiteral("取消微博登录");
    // Captures nothing, since all it needs comes in as arguments, so copies of the Provider can be
    // kept by each login without tying them to an adapter.
    p.authorizeUrl = [](const OpenConfig &config, const QString &state, const QString &callback) {
        return OpenHttp::address(config.wbHost, QStringLiteral("/oauth2/authorize"),
            {{QStringLiteral("response_type"), QStringLiteral("code")},
                {QStringLiteral("client_id"), config.wbClientId},
                {QStringLiteral("scope"), QStringLiteral("all")}, {QStringLiteral("state"), state},
                {QStringLiteral("redirect_uri"), callback}});
    };
    p.exchange = wbExchange;
    return p;
}

// The comparison is exact and case-sensitive: "m" gives 1, while "M" or an empty text gives 0.
qint64 WBOpenApi::genderOf(const QString &text)
{
    if (text == QStringLiteral("m"))
        return 1;
    if (text == QStringLiteral("f"))
        return 2;
    return 0;
}
