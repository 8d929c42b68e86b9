#pragma once

#include "module/open/open_api.h"
#include "module/open/open_config.h"
#include "module/open/open_login_window.h"

#include <QSize>

#include <functional>
#include <memory>

class OpenHttp;

// The sign-in of a provider through its OAuth 2.0 authorisation page in a web-view window: the window
// opens the provider's page with a fresh `state`; the provider's redirect to the app service's
// callback address is caught from the requested addresses (over HTTPS, on the app service's host, the
// provider's callback path, the `state` this login sent); then the code is traded for the user's
// identity with a plain HTTP client of the login's own. The user closing the window, or a callback with
// another `state`, ends the login with the provider's cancel text.
class WebOpenApi : public OpenApi
{
    Q_OBJECT

public:
    struct Provider
    {
        OpenPlatform platform;
        QString title;
        QSize size;
        QString callbackPath;
        QString cancelText;
        // The authorisation page with the state and the callback address.
        std::function<QUrl(const OpenConfig &, const QString &state, const QString &callback)> authorizeUrl;
        // The exchanges after the callback, with the login's client.
        std::function<QCoro::Task<LoginResult>(
            std::shared_ptr<OpenHttp> http, OpenConfig config, QString code, QString callback)>
            exchange;
    };

    WebOpenApi(Provider provider, QObject *parent = nullptr);
    ~WebOpenApi() override;

    const Provider &provider() const { return _provider; }

    QCoro::Task<LoginResult> login() override;
    // Ends a pending login with "操作未完成" and closes its window.
    QCoro::Task<> destroy() override;

    // Whether the address is the provider's callback on the app service's host over HTTPS.
    static bool isCallback(const QUrl &url, const OpenConfig &config, const QString &callbackPath);
    // A fresh unguessable value: 128 bits of the system's secure random source in hexadecimal.
    static QString newState();

    // "QQ登录未配置", "微信登录未配置", "微博登录未配置".
    static QString notConfiguredText(OpenPlatform platform);

    struct Attempt;

private:
    Provider _provider;
    std::shared_ptr<Attempt> _pending;
};
