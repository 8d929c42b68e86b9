#pragma once

#include "module/open/open_config.h"
#include "testkit/app_service/loopback_server.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <string>

// The three providers' APIs on 127.0.0.1 (one server stands for every host): the token, identity and
// profile endpoints answer what the test scripted, as the providers do (JSON, also in a text body).
// Every request is kept with its query parameters.
class FakeOpenProvider
{
public:
    using Json = nlohmann::ordered_json;

    QString base() const { return _server.base(); }
    LoopbackServer &server() { return _server; }
    void reset() { _server.reset(); }

    // The settings of a deployment whose providers are this server and whose app service is `appHost`.
    OpenConfig config(const QString &appHost = QStringLiteral("https://app.corvane.test")) const
    {
        OpenConfig c;
        c.appHost = appHost;
        c.qqClientId = QStringLiteral("101234567");
        c.qqClientSecret = QStringLiteral("QqSecret0123abcd");
        c.wxAppId = QStringLiteral("wx0123456789abcdef");
        c.wxAppSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
        c.wbClientId = QStringLiteral("1234567890");
        c.wbClientSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
        c.qqHost = base();
        c.wxOpenHost = base();
        c.wxApiHost = base();
        c.wbHost = base();
        return c;
    }

    // QQ answers its three steps for this user ("男", "女" or anything else as the sex).
    void qqUser(const std::string &openId, const std::string &unionId, const std::string &nickname,
        const std::string &picture, const std::string &gender)
    {
        json("/oauth2.0/token", {{"access_token", qqAccessToken}, {"expires_in", "7776000"}});
        json("/oauth2.0/me", {{"client_id", "101234567"}, {"openid", openId}, {"unionid", unionId}});
        json("/user/get_user_info",
            {{"ret", 0}, {"nickname", nickname}, {"figureurl_qq", picture}, {"gender", gender}});
    }
    // WeChat answers its two steps; `sex` is written as given (a number, or null for none).
    void wxUser(const std::string &openId, const std::string &unionId, const std::string &nickname,
        const std::string &picture, const Json &sex)
    {
        json("/sns/oauth2/access_token", {{"access_token", wxAccessToken}, {"openid", openId}});
        Json info
            = {{"openid", openId}, {"unionid", unionId}, {"nickname", nickname}, {"headimgurl", picture}};
        if (!sex.is_null())
            info["sex"] = sex;
        json("/sns/userinfo", info);
    }
    // Weibo answers its two steps; the uid comes as a number, as Weibo sends it.
    void wbUser(long long uid, const std::string &idstr, const std::string &name, const std::string &picture,
        const std::string &gender)
    {
        json("/oauth2/access_token",
            {{"access_token", wbAccessToken}, {"uid", uid}, {"expires_in", 157679999}});
        json("/2/users/show.json",
            {{"idstr", idstr}, {"screen_name", name}, {"avatar_hd", picture}, {"gender", gender}});
    }

    // A JSON answer (in a text body, as QQ and WeChat send theirs).
    void json(const std::string &path, const Json &body, int status = 200)
    {
        LoopbackServer::Script script;
        script.status = status;
        script.contentType = "text/plain";
        script.body = body.dump();
        _server.answer(path, std::move(script));
    }
    void answer(const std::string &path, LoopbackServer::Script script)
    {
        _server.answer(path, std::move(script));
    }

    size_t count(const std::string &path) const { return _server.count(path); }
    LoopbackServer::Received last(const std::string &path) const
    {
        const auto list = _server.receivedAt(path);
        return list.empty() ? LoopbackServer::Received {} : list.back();
    }

    static inline const std::string qqAccessToken = "QQ-ACCESS-7f3a9c1e5b";
    static inline const std::string wxAccessToken = "WX-ACCESS-2d8e4b6a0c";
    static inline const std::string wbAccessToken = "WB-ACCESS-9b1d3f5e7a";

private:
    LoopbackServer _server;
};
