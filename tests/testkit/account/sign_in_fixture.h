/*
 * Each test gets a fresh navigator registered under id 1 and a fake sign-in environment installed
 * through static calls. Both are handed over as raw pointers to what the fixture owns, so TearDown
 * withdraws them in reverse order before those objects go.
 */
#pragma once

#include "testkit/account/account_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/open/fake_open_env.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"

#include <QPointer>

#include <memory>

// The account fixture with what the sign-in window's pages need: a nested navigator for them and
// the third-party sign-in settings.
class SignInFixture : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        nested = std::make_unique<RouteNavigator>();
        // Pushed before registering, so a lookup of id 1 finds the root route already there.
        nested->push(QStringLiteral("/"));
        Routes::registerNested(1, nested.get());
        openEnv.folder = path(QStringLiteral("webview"));
        openEnv.settings = openSettings();
        OpenLoginEnv::install(&openEnv);
    }

    void TearDown() override
    {
        OpenLoginEnv::install(nullptr);
        // Must precede the reset: afterwards get() would return null and no longer name the
        // registered navigator.
        Routes::unregisterNested(1, nested.get());
        nested.reset();
        AccountFixture::TearDown();
    }

    // The hosts end in .test, a reserved domain that public DNS does not resolve, so a stray
    // request reaches no real service.
    static OpenConfig openSettings()
    {
        OpenConfig config;
        config.appHost = QStringLiteral("https://app.corvane.test");
        config.qqClientId = QStringLiteral("101234567");
        config.qqClientSecret = QStringLiteral("QqSecret0123abcd");
        config.wxAppId = QStringLiteral("wx0123456789abcdef");
        config.wxAppSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
        config.wbClientId = QStringLiteral("1234567890");
        config.wbClientSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
        config.qqHost = QStringLiteral("https://graph.qq.test");
        config.wxOpenHost = QStringLiteral("https://open.weixin.test");
        config.wxApiHost = QStringLiteral("https://api.weixin.test");
        config.wbHost = QStringLiteral("https://api.weibo.test");
        return config;
    }

    FakeOpenEnv openEnv;
    std::unique_ptr<RouteNavigator> nested;
};
