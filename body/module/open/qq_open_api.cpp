/*
 * Supplies what is particular to QQ in the web sign-in: the window, the authorisation address and
 * the exchange that follows the callback. WebOpenApi opens the address, catches the redirect and
 * passes the code to the exchange. The exchange makes three GETs in a row, for the token, the
 * identity and the profile, and each needs values from the ones before, so they cannot run side by
 * side.
 */
#include "module/open/qq_open_api.h"

#include "module/open/open_answer.h"
#include "module/open/open_http.h"

namespace {

// One GET of the exchange, its address named before the wait.
QCoro::Task<QJsonObject> fetch(std::shared_ptr<OpenHttp> http, QUrl url, QString failure)
{
    // The arguments are taken by value, so the coroutine's frame keeps the client and the address
    // alive until the answer is in.
    auto getting = http->get(url, failure);
    co_return co_await std::move(getting);
}

QCoro::Task<LoginResult> qqExchange(
    std::shared_ptr<OpenHttp> http, OpenConfig config, QString code, QString callback)
{
    // One text per step, given both to the request and to the reading of its answer, so a failed
    // request and a missing field are reported alike.
    const QString tokenFailure = QStringLiteral("获取AccessToken失败");
    // The redirect_uri must be the callback address already sent to the authorisation page, as
    // OAuth 2.0 compares the two. Both are built from the same configuration and callbackPath.
    const QUrl tokenUrl = OpenHttp::address(config.qqHost, QStringLiteral("/oauth2.0/token"),
        {{QStringLiteral("client_id"), config.qqClientId},
            {QStringLiteral("client_secret"), config.qqClientSecret},
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("code"), code}, {QStringLiteral("fmt"), QStringLiteral("json")},
            {QStringLiteral("redirect_uri"), callback}});
    auto askingToken = fetch(http, tokenUrl, tokenFailure);
    const QJsonObject token = co_await std::move(askingToken);
    const QString accessToken = OpenAnswer::text(token, "access_token", tokenFailure);

    const QString idFailure = QStringLiteral("获取OpenId失败");
    // The unionid parameter asks for the unionid beside the openid; the reading of "unionid" below
    // depends on it.
    const QUrl meUrl = OpenHttp::address(config.qqHost, QStringLiteral("/oauth2.0/me"),
        {{QStringLiteral("access_token"), accessToken}, {QStringLiteral("unionid"), QStringLiteral("1")},
            {QStringLiteral("fmt"), QStringLiteral("json")}});
    auto askingId = fetch(http, meUrl, idFailure);
    const QJsonObject me = co_await std::move(askingId);
    const QString openId = OpenAnswer::text(me, "openid", idFailure);
    const QString unionId = OpenAnswer::text(me, "unionid", idFailure);

    const QString infoFailure = QStringLiteral("获取UserInfo失败");
    const QUrl infoUrl = OpenHttp::address(config.qqHost, QStringLiteral("/user/get_user_info"),
        {{QStringLiteral("access_token"), accessToken},
            {QStringLiteral("oauth_consumer_key"), config.qqClientId}, {QStringLiteral("openid"), openId}});
    auto askingInfo = fetch(http, infoUrl, infoFailure);
    const QJsonObject info = co_await std::move(askingInfo);
    LoginResult result;
    // The result's openId carries the unionid. QQ's own openid serves only the profile request
    // above.
    result.openId = unionId;
    result.name = OpenAnswer::text(info, "nickname", infoFailure);
    result.avatar = OpenAnswer::text(info, "figureurl_qq", infoFailure);
    // Read leniently, unlike the name and the avatar: an absent or non-text gender becomes an
    // empty string, which genderOf turns into 0.
    result.gender = QQOpenApi::genderOf(info.value(QStringLiteral("gender")).toString());
    co_return result;
}

} // namespace

QQOpenApi::QQOpenApi(QObject *parent)
    : WebOpenApi(provider(), parent)
{ }

// Static because the constructor calls it to build the base class's argument, before the object
// itself exists.
WebOpenApi::Provider QQOpenApi::provider()
{
    Provider p;
    p.platform = OpenPlatform::qq;
    p.title = QStringLiteral("QQ登录");
    p.size = QSize(450, 450);
    p.callbackPath = QStringLiteral("/cb/qq");
    p.cancelText = QStringLiteral("取消QQ登录");
    p.authorizeUrl = [](const OpenConfig &config, const QString &state, const QString &callback) {
        return OpenHttp::address(config.qqHost, QStringLiteral("/oauth2.0/authorize"),
            {{QStringLiteral("response_type"), QStringLiteral("code")},
                {QStringLiteral("client_id"), config.qqClientId},
                {QStringLiteral("scope"), QStringLiteral("get_user_info")}, {QStringLiteral("state"), state},
                {QStringLiteral("redirect_uri"), callback}});
    };
    p.exchange = qqExchange;
    return p;
}

qint64 QQOpenApi::genderOf(const QString &text)
{
    if (text == QStringLiteral("男"))
        return 1;
    if (text == QStringLiteral("女"))
        return 2;
    return 0;
}
