/*
 * Drives the QQ, WeChat and Weibo sign-in adapters from the opening of the login window to the
 * finished LoginResult, against a fake window and a fake provider. start() runs an adapter's
 * login() in the background; the test then feeds addresses to the window it opened, or closes it
 * as a user would. A callback with the login's state leads to the HTTP exchanges, whose requests
 * the provider records for the test to read. The outcome lands in a RunningLogin, which finish()
 * waits for. Settings and windows come from the installed OpenLoginEnv, so it has to be in place
 * before a login starts.
 */
#include "module/open/login_result.h"
#include "module/open/open_third.h"
#include "module/open/qq_open_api.h"
#include "module/open/system_open_api.h"
#include "module/open/wb_open_api.h"
#include "module/open/wx_open_api.h"
#include "testkit/case_name.h"
#include "testkit/open/fake_open_env.h"
#include "testkit/open/fake_open_provider.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Lets queued events run for a moment, for checks that something did not happen.
void quietFor(int ms)
{
    // The condition never holds, so the wait lasts the whole time given.
    waitUntil([] { return false; }, ms);
}

// One login of an adapter, run in the background while the test plays the window and the provider.
struct RunningLogin
{
    // Set last, after the result or the failure, so a test that sees it true may read both.
    bool done = false;
    std::optional<LoginResult> result;
    QString failure;
};

// The state is shared by value, so it outlives a test that leaves early or drops its copy. The
// adapter is a bare pointer and has to live until its login has ended.
QCoro::Task<> runLogin(OpenApi *adapter, std::shared_ptr<RunningLogin> state)
{
    try {
        auto login = adapter->login();
        // Only an AppException is turned into a failure text. With another exception done stays
        // false, and finish() reports it by timing out.
        state->result = co_await std::move(login);
    } catch (const AppException &error) {
        state->failure = error.message();
    }
    state->done = true;
}

class WebOpenApiTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        env.folder = path(QStringLiteral("webview"));
        // The settings come from the fake provider, so the adapters' addresses lead to it.
        env.settings = provider.config();
        OpenLoginEnv::install(&env);
    }

    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is taken out before the
        // fixture is destroyed.
        OpenLoginEnv::install(nullptr);
        ServicesTest::TearDown();
    }

    std::shared_ptr<RunningLogin> start(OpenApi &adapter)
    {
        auto state = std::make_shared<RunningLogin>();
        // The coroutine runs at once, up to its first real wait, and goes on after the task object
        // is dropped. That is why a test can ask env.last() for the window directly after start().
        auto running = runLogin(&adapter, state);
        Q_UNUSED(running);
        return state;
    }

    static bool finish(const std::shared_ptr<RunningLogin> &state)
    {
        return waitUntil([&] { return state->done; });
    }

    // The state the window's authorisation page was opened with.
    QString stateOf(FakeLoginWindow *window) const
    {
        // If no page was loaded, value(0) is an empty address and the state an empty string.
        return QUrlQuery(window->loaded.value(0)).queryItemValue(QStringLiteral("state"));
    }

    // The provider's redirect to the app service's callback, with the login's state.
    QUrl callback(
        const QString &path, FakeLoginWindow *window, const QString &code = QStringLiteral("AUTHCODE77"))
    {
        // The state is read from the given window, so an address made here always belongs to that
        // window's login. Tests that need a foreign state write the address out themselves.
        return QUrl(QStringLiteral("https://app.corvane.test") + path + QStringLiteral("?code=") + code
            + QStringLiteral("&state=") + stateOf(window));
    }

    static QString logText()
    {
        // Flushing first brings log lines that are still buffered into the file before it is read.
        CommonLog::flush();
        QFile file(CommonLog::currentLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    FakeOpenProvider provider;
    FakeOpenEnv env;
};

TEST_F(WebOpenApiTest, NewInstanceGivesTheAdapterOfEachPlatform)
{
    EXPECT_NE(
        dynamic_cast<SystemOpenApi *>(OpenThird::newInstance(OpenPlatform::systemLogin).get()), nullptr);
    EXPECT_NE(dynamic_cast<QQOpenApi *>(OpenThird::newInstance(OpenPlatform::qq).get()), nullptr);
    EXPECT_NE(dynamic_cast<WXOpenApi *>(OpenThird::newInstance(OpenPlatform::wx).get()), nullptr);
    EXPECT_NE(dynamic_cast<WBOpenApi *>(OpenThird::newInstance(OpenPlatform::wb).get()), nullptr);
    // Both objects are kept alive for the comparison; had the first been freed, the second could
    // have been given its address.
    auto first = OpenThird::newInstance(OpenPlatform::qq);
    auto second = OpenThird::newInstance(OpenPlatform::qq);
    EXPECT_NE(first.get(), second.get());

    // The system adapter can be created like the others, but its login fails with a text and opens
    // no window.
    SystemOpenApi system;
    auto state = start(system);
    ASSERT_TRUE(finish(state));
    EXPECT_FALSE(state->result);
    EXPECT_EQ(state->failure, QStringLiteral("暂不支持该登录方式"));
    EXPECT_TRUE(env.windows.isEmpty());
}

TEST_F(WebOpenApiTest, QqSignInTradesTheCodeForTheUnionIdAndProfile)
{
    provider.qqUser("OPENID-QQ-5c2d", "UNION-QQ-8e1f4a", "山中客", "https://q.qlogo.test/a.png", "男");
    QQOpenApi adapter;
    auto state = start(adapter);
    ASSERT_EQ(env.windows.size(), 1);
    FakeLoginWindow *window = env.last();
    EXPECT_EQ(window->spec.title, QStringLiteral("QQ登录"));
    EXPECT_EQ(window->spec.size, QSize(450, 450));
    EXPECT_EQ(window->spec.dataFolder, env.folder);
    ASSERT_EQ(window->loaded.size(), 1);
    const QString address = window->loaded.first().toString(QUrl::FullyEncoded);
    // The random state sits in the middle of the address, so the parts before and after it are
    // compared separately.
    const QString expectedStart = provider.base()
        + QStringLiteral(
            "/oauth2.0/authorize?response_type=code&client_id=101234567&scope=get_user_info&state=");
    EXPECT_TRUE(address.startsWith(expectedStart)) << address.toStdString();
    EXPECT_TRUE(address.endsWith(QStringLiteral("&redirect_uri=https%3A%2F%2Fapp.corvane.test%2Fcb%2Fqq")))
        << address.toStdString();
    // 32 lowercase hex digits, which is 128 bits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(stateOf(window)).hasMatch());

    // The provider's own pages load as usual.
    window->request(QUrl(provider.base() + QStringLiteral("/oauth2.0/show?which=Login")));
    EXPECT_FALSE(window->isClosed);
    window->request(callback(QStringLiteral("/cb/qq"), window));
    // The window closes within the request itself, before the exchanges with the provider have
    // finished.
    EXPECT_TRUE(window->isClosed);
    ASSERT_TRUE(finish(state));
    ASSERT_TRUE(state->result) << state->failure.toStdString();
    // The identity in the result is the union id, not the OPENID value, and the text 男 has become
    // 1.
    EXPECT_EQ(*state->result,
        (LoginResult {QStringLiteral("UNION-QQ-8e1f4a"), QStringLiteral("山中客"),
            QStringLiteral("https://q.qlogo.test/a.png"), 1}));

    const auto token = provider.last("/oauth2.0/token");
    EXPECT_EQ(token.method, "GET");
    EXPECT_EQ(token.param("client_id"), "101234567");
    EXPECT_EQ(token.param("client_secret"), "QqSecret0123abcd");
    EXPECT_EQ(token.param("grant_type"), "authorization_code");
    EXPECT_EQ(token.param("code"), "AUTHCODE77");
    EXPECT_EQ(token.param("fmt"), "json");
    // The exchange has to repeat the redirect address that the authorisation page was opened with.
    EXPECT_EQ(token.param("redirect_uri"), "https://app.corvane.test/cb/qq");
    EXPECT_FALSE(token.hasHeader("Device"));
    EXPECT_FALSE(token.hasHeader("Token"));
    const auto me = provider.last("/oauth2.0/me");
    EXPECT_EQ(me.param("access_token"), FakeOpenProvider::qqAccessToken);
    // Asks for the union id along with the open id; the open id is then used only to fetch the
    // profile.
    EXPECT_EQ(me.param("unionid"), "1");
    const auto info = provider.last("/user/get_user_info");
    EXPECT_EQ(info.param("oauth_consumer_key"), "101234567");
    EXPECT_EQ(info.param("openid"), "OPENID-QQ-5c2d");

    // The log is read after the whole login, so it covers every step: the client secret, the code,
    // both identities, the access token and the state must all be absent from it.
    const QString log = logText();
    for (const char *secret : {"QqSecret0123abcd", "AUTHCODE77", "UNION-QQ-8e1f4a", "OPENID-QQ-5c2d"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
    EXPECT_FALSE(log.contains(QString::fromStdString(FakeOpenProvider::qqAccessToken)));
    EXPECT_FALSE(log.contains(stateOf(window)));
}

TEST_F(WebOpenApiTest, WeChatSignInUsesTheQrPageAndTheApiHost)
{
    provider.wxUser("OPENID-WX-1a2b", "UNION-WX-3c4d", "微信作者", "https://wx.qlogo.test/h.png", 2);
    WXOpenApi adapter;
    auto state = start(adapter);
    FakeLoginWindow *window = env.last();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->spec.title, QStringLiteral("微信登录"));
    EXPECT_EQ(window->spec.size, QSize(366, 466));
    const QString address = window->loaded.value(0).toString(QUrl::FullyEncoded);
    // The parameter order differs from QQ's: the redirect address comes before the state here.
    EXPECT_TRUE(address.startsWith(provider.base()
        + QStringLiteral(
            "/connect/qrconnect?appid=wx0123456789abcdef&redirect_uri=https%3A%2F%2Fapp.corvane.test"
            "%2Fcb%2Fwx&response_type=code&scope=snsapi_login&state=")))
        << address.toStdString();
    // The fragment has to stay at the very end, behind the state, or what follows it would no
    // longer be part of the query.
    EXPECT_TRUE(address.endsWith(QStringLiteral("#wechat_redirect"))) << address.toStdString();

    window->request(callback(QStringLiteral("/cb/wx"), window));
    ASSERT_TRUE(finish(state));
    ASSERT_TRUE(state->result) << state->failure.toStdString();
    // The provider's number 2 is passed on as the gender 2, and the union id is again the
    // identity.
    EXPECT_EQ(*state->result,
        (LoginResult {QStringLiteral("UNION-WX-3c4d"), QStringLiteral("微信作者"),
            QStringLiteral("https://wx.qlogo.test/h.png"), 2}));
    const auto token = provider.last("/sns/oauth2/access_token");
    // This exchange is a POST, unlike QQ's GET, while the profile below is read with a GET.
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.param("appid"), "wx0123456789abcdef");
    EXPECT_EQ(token.param("secret"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(token.param("code"), "AUTHCODE77");
    const auto info = provider.last("/sns/userinfo");
    EXPECT_EQ(info.method, "GET");
    EXPECT_EQ(info.param("openid"), "OPENID-WX-1a2b");
    EXPECT_EQ(info.param("lang"), "zh_CN");
}

TEST_F(WebOpenApiTest, WeiboSignInReadsANumericUidAndTheIdString)
{
    // The numeric uid is above 4294967295, so reading it through a 32-bit integer would change it.
    // The same id as text becomes the identity in the result.
    provider.wbUser(5012345678LL, "5012345678", "微博作者", "https://tvax.test/hd.jpg", "f");
    WBOpenApi adapter;
    auto state = start(adapter);
    FakeLoginWindow *window = env.last();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->spec.title, QStringLiteral("微博登录"));
    EXPECT_EQ(window->spec.size, QSize(580, 440));
    EXPECT_TRUE(window->loaded.value(0)
                    .toString(QUrl::FullyEncoded)
                    .startsWith(provider.base()
                        + QStringLiteral(
                            "/oauth2/authorize?response_type=code&client_id=1234567890&scope=all&state=")));
    window->request(callback(QStringLiteral("/cb/wb"), window));
    ASSERT_TRUE(finish(state));
    ASSERT_TRUE(state->result) << state->failure.toStdString();
    EXPECT_EQ(*state->result,
        (LoginResult {QStringLiteral("5012345678"), QStringLiteral("微博作者"),
            QStringLiteral("https://tvax.test/hd.jpg"), 2}));
    const auto token = provider.last("/oauth2/access_token");
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.param("client_secret"), "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(token.param("redirect_uri"), "https://app.corvane.test/cb/wb");
    // The number from the token answer has to reach the profile request as plain decimal digits,
    // with no exponent or rounding.
    EXPECT_EQ(provider.last("/2/users/show.json").param("uid"), "5012345678");
}

struct GenderCase
{
    const char *name;
    OpenPlatform platform;
    // A JSON value rather than a text, because WeChat's cases need numbers and an absent field.
    QJsonValue value;
    qint64 gender;
};

class GenderTest : public ::testing::TestWithParam<GenderCase>
{
};

TEST_P(GenderTest, MapsTheProvidersSexToOneTwoOrZero)
{
    const GenderCase &c = GetParam();
    // Starts outside the expected range of 0 to 2, so a value that was never assigned cannot pass.
    qint64 gender = -1;
    if (c.platform == OpenPlatform::qq)
        gender = QQOpenApi::genderOf(c.value.toString());
    else if (c.platform == OpenPlatform::wx)
        gender = WXOpenApi::genderOf(c.value);
    else
        gender = WBOpenApi::genderOf(c.value.toString());
    EXPECT_EQ(gender, c.gender);
}

// Values other than the two known ones give 0 with each provider, as does a field that is absent.
INSTANTIATE_TEST_SUITE_P(Providers, GenderTest,
    ::testing::Values(GenderCase {"qq male", OpenPlatform::qq, QStringLiteral("男"), 1},
        GenderCase {"qq female", OpenPlatform::qq, QStringLiteral("女"), 2},
        GenderCase {"qq other", OpenPlatform::qq, QStringLiteral("未知"), 0},
        GenderCase {"wechat one", OpenPlatform::wx, 1, 1}, GenderCase {"wechat two", OpenPlatform::wx, 2, 2},
        GenderCase {"wechat zero", OpenPlatform::wx, 0, 0},
        GenderCase {"wechat absent", OpenPlatform::wx, QJsonValue(QJsonValue::Undefined), 0},
        GenderCase {"wechat text", OpenPlatform::wx, QStringLiteral("1"), 0},
        GenderCase {"weibo m", OpenPlatform::wb, QStringLiteral("m"), 1},
        GenderCase {"weibo f", OpenPlatform::wb, QStringLiteral("f"), 2},
        GenderCase {"weibo n", OpenPlatform::wb, QStringLiteral("n"), 0}),
    testkit::CaseName());

// Addresses the window requests after the provider's page: only the app service's callback over
// HTTPS with this login's state ends the login.
struct CallbackCase
{
    const char *name;
    const char *url; // {state} stands for the login's state
    bool closes;
    const char *failure; // empty: the login goes on to the exchanges
};

class CallbackTest
    : public WebOpenApiTest
    , public ::testing::WithParamInterface<CallbackCase>
{
};

// Two paths lead through this test. An address that is ignored leaves the window open and the
// login waiting, and one that is accepted as the callback closes the window and decides the login,
// well or badly.
TEST_P(CallbackTest, OnlyTheAppHostsHttpsCallbackWithTheStateCounts)
{
    const CallbackCase &c = GetParam();
    provider.qqUser("OPENID-1", "UNION-1", "名字", "https://p.test/1.png", "女");
    QQOpenApi adapter;
    auto state = start(adapter);
    FakeLoginWindow *window = env.last();
    ASSERT_NE(window, nullptr);
    // Only now is the login's random state known, so it is put in for the placeholder here;
    // addresses without the placeholder stay as written.
    window->request(QUrl(QString::fromUtf8(c.url).replace(QStringLiteral("{state}"), stateOf(window))));
    EXPECT_EQ(window->isClosed, c.closes);
    if (!c.closes) {
        // Gives a login that wrongly took the address time to end or to send its token request
        // before both are ruled out.
        quietFor(50);
        EXPECT_FALSE(state->done) << "a foreign address does not end the login";
        EXPECT_EQ(provider.count("/oauth2.0/token"), 0u);
        // The login is still waiting, so it is ended as a user would end it, which also proves
        // that the ignored address left it working.
        window->userClose();
        ASSERT_TRUE(finish(state));
        EXPECT_EQ(state->failure, QStringLiteral("取消QQ登录"));
        return;
    }
    ASSERT_TRUE(finish(state));
    // An empty text marks the cases in which the code is traded and a result comes back.
    if (QString::fromUtf8(c.failure).isEmpty()) {
        EXPECT_TRUE(state->result) << state->failure.toStdString();
    } else {
        EXPECT_FALSE(state->result);
        EXPECT_EQ(state->failure, QString::fromUtf8(c.failure));
        // A refused callback ends the login before the code is sent anywhere.
        EXPECT_EQ(provider.count("/oauth2.0/token"), 0u);
    }
}

// The path is matched by its beginning, so /cb/qq/x counts while /cb/q does not. The host must be
// equal: the one beginning with evil- would pass a mere comparison of endings. A wrong or absent
// state closes the window and reads as a cancelled login, while a missing code with the right
// state has a text of its own.
INSTANTIATE_TEST_SUITE_P(Addresses, CallbackTest,
    ::testing::Values(
        CallbackCase {"the callback", "https://app.corvane.test/cb/qq?code=C1&state={state}", true, ""},
        CallbackCase {
            "a longer callback path", "https://app.corvane.test/cb/qq/x?code=C1&state={state}", true, ""},
        CallbackCase {"another host", "https://other.host/cb/qq?code=C1&state={state}", false, ""},
        CallbackCase {
            "a host ending like it", "https://evil-app.corvane.test/cb/qq?code=C1&state={state}", false, ""},
        CallbackCase {"plain http", "http://app.corvane.test/cb/qq?code=C1&state={state}", false, ""},
        CallbackCase {"another port", "https://app.corvane.test:8443/cb/qq?code=C1&state={state}", false, ""},
        CallbackCase {"a shorter path", "https://app.corvane.test/cb/q?code=C1&state={state}", false, ""},
        CallbackCase {
            "another provider's path", "https://app.corvane.test/cb/wx?code=C1&state={state}", false, ""},
        CallbackCase {
            "another state", "https://app.corvane.test/cb/qq?code=C1&state=0123", true, "取消QQ登录"},
        CallbackCase {"no state", "https://app.corvane.test/cb/qq?code=C1", true, "取消QQ登录"},
        CallbackCase {"no code", "https://app.corvane.test/cb/qq?state={state}", true, "授权失败，请重试"}),
    testkit::CaseName());

TEST_F(WebOpenApiTest, ClosingTheWindowCancelsWithTheProvidersText)
{
    const std::pair<std::unique_ptr<OpenApi>, QString> adapters[] = {
        {std::make_unique<QQOpenApi>(), QStringLiteral("取消QQ登录")},
        {std::make_unique<WXOpenApi>(), QStringLiteral("取消微信登录")},
        {std::make_unique<WBOpenApi>(), QStringLiteral("取消微博登录")},
    };
    // The adapters run one after the other in the same environment, so the window is asked for
    // anew after each start; env.last() then belongs to the current one.
    for (const auto &[adapter, text] : adapters) {
        SCOPED_TRACE(text.toStdString());
        auto state = start(*adapter);
        FakeLoginWindow *window = env.last();
        ASSERT_NE(window, nullptr);
        window->userClose();
        ASSERT_TRUE(finish(state));
        EXPECT_FALSE(state->result);
        EXPECT_EQ(state->failure, text);
    }
}

TEST_F(WebOpenApiTest, DestroyEndsAPendingLoginSilentlyAndASecondLoginReplacesTheFirst)
{
    QQOpenApi adapter;
    auto first = start(adapter);
    // Taken before the second login starts, since env.last() would then return the second window.
    FakeLoginWindow *firstWindow = env.last();
    auto second = start(adapter);
    // Starting again on the same adapter ends the first login with the general unfinished text,
    // not with the text for a closed window.
    ASSERT_TRUE(finish(first));
    EXPECT_EQ(first->failure, OpenApi::unfinishedText);
    EXPECT_FALSE(second->done);
    // The first window's late callback changes nothing.
    provider.qqUser("O", "U-late", "迟到", "https://p.test/l.png", "男");
    if (firstWindow)
        firstWindow->request(
            QUrl(QStringLiteral("https://app.corvane.test/cb/qq?code=C&state=") + stateOf(firstWindow)));
    quietFor(50);
    EXPECT_FALSE(second->done);

    waitFor(adapter.destroy());
    ASSERT_TRUE(finish(second));
    EXPECT_EQ(second->failure, OpenApi::unfinishedText);
    // Neither login got as far as trading a code, the late callback included.
    EXPECT_EQ(provider.count("/oauth2.0/token"), 0u);
}

TEST_F(WebOpenApiTest, EventsAfterTheOutcomeChangeNothing)
{
    provider.qqUser("O", "UNION-once", "一次", "https://p.test/o.png", "男");
    QQOpenApi adapter;
    auto state = start(adapter);
    FakeLoginWindow *window = env.last();
    // Built once and sent twice: the first request decides the login, and the repeat and the
    // closing by the user come too late to change it.
    const QUrl answer = callback(QStringLiteral("/cb/qq"), window);
    window->request(answer);
    window->request(answer);
    window->userClose();
    ASSERT_TRUE(finish(state));
    ASSERT_TRUE(state->result) << state->failure.toStdString();
    EXPECT_EQ(state->result->openId, QStringLiteral("UNION-once"));
    // Waits until the last exchange was recorded, then a little longer for a stray second one.
    // Exactly one token request shows that the repeated callback started nothing.
    waitUntil([&] { return provider.count("/user/get_user_info") >= 1; });
    quietFor(50);
    EXPECT_EQ(provider.count("/oauth2.0/token"), 1u);
}

// Failures of the exchanges reach the caller with the answer's status message or the step's text.
struct ExchangeCase
{
    const char *name;
    // Replaces the answer of one step on a provider that is otherwise complete.
    std::function<void(FakeOpenProvider &)> script;
    const char *failure;
};

class ExchangeFailureTest
    : public WebOpenApiTest
    , public ::testing::WithParamInterface<ExchangeCase>
{
};

TEST_P(ExchangeFailureTest, EndsTheLoginWithItsText)
{
    const ExchangeCase &c = GetParam();
    provider.qqUser("OPENID-X", "UNION-X", "名字", "https://p.test/x.png", "男");
    // Runs after qqUser(), so it overrides a single answer while the other steps keep working. In
    // the reverse order the full set of answers could cover the failure up.
    c.script(provider);
    QQOpenApi adapter;
    auto state = start(adapter);
    FakeLoginWindow *window = env.last();
    window->request(callback(QStringLiteral("/cb/qq"), window));
    ASSERT_TRUE(finish(state));
    EXPECT_FALSE(state->result);
    EXPECT_EQ(state->failure, QString::fromUtf8(c.failure));
}

// With HTTP status 500 the caller gets the status message. When the request succeeds but its
// content is unusable, the step's own text is given: an error body for the token, an open id
// without a union id, an HTML page, or a nickname that is the number 42.
INSTANTIATE_TEST_SUITE_P(Steps, ExchangeFailureTest,
    ::testing::Values(ExchangeCase {"token status",
                          [](FakeOpenProvider &p) {
                              p.json("/oauth2.0/token", {{"error", 100019}}, 500);
                          },
                          "Internal Server Error"},
        ExchangeCase {"token refused",
            [](FakeOpenProvider &p) {
                p.json("/oauth2.0/token",
                    {{"error", 100019}, {"error_description", "code to access token error"}});
            },
            "获取AccessToken失败"},
        ExchangeCase {"identity missing",
            [](FakeOpenProvider &p) {
                p.json("/oauth2.0/me", {{"openid", "O"}});
            },
            "获取OpenId失败"},
        ExchangeCase {"profile is html",
            [](FakeOpenProvider &p) {
                LoopbackServer::Script page;
                page.contentType = "text/html";
                page.body = "<html><body>维护中</body></html>";
                p.answer("/user/get_user_info", page);
            },
            "获取UserInfo失败"},
        ExchangeCase {"nickname not text",
            [](FakeOpenProvider &p) {
                p.json("/user/get_user_info", {{"nickname", 42}, {"figureurl_qq", "u"}, {"gender", "男"}});
            },
            "获取UserInfo失败"}),
    testkit::CaseName());

TEST_F(WebOpenApiTest, AnUnconfiguredProviderOpensNoWindow)
{
    // One setting is cleared for each provider: a secret for QQ, an app id for WeChat and a client
    // id for Weibo. They are changed after SetUp() installed the environment, so this also
    // requires that the settings are read at login.
    env.settings.qqClientSecret.clear();
    env.settings.wxAppId.clear();
    env.settings.wbClientId.clear();
    const std::pair<std::unique_ptr<OpenApi>, QString> adapters[] = {
        {std::make_unique<QQOpenApi>(), QStringLiteral("QQ登录未配置")},
        {std::make_unique<WXOpenApi>(), QStringLiteral("微信登录未配置")},
        {std::make_unique<WBOpenApi>(), QStringLiteral("微博登录未配置")},
    };
    for (const auto &[adapter, text] : adapters) {
        auto state = start(*adapter);
        ASSERT_TRUE(finish(state));
        EXPECT_EQ(state->failure, text);
    }
    EXPECT_TRUE(env.windows.isEmpty());

    // With no environment at all the login fails with a different text, which tells an absent
    // login window from an unconfigured provider.
    OpenLoginEnv::install(nullptr);
    QQOpenApi adapter;
    auto state = start(adapter);
    ASSERT_TRUE(finish(state));
    EXPECT_EQ(state->failure, QStringLiteral("第三方登录暂不可用"));
}

TEST_F(WebOpenApiTest, EachLoginHasItsOwnState)
{
    // Two adapters, because a second login on the same one would end the first.
    QQOpenApi first;
    QQOpenApi second;
    start(first);
    FakeLoginWindow *a = env.last();
    start(second);
    FakeLoginWindow *b = env.last();
    ASSERT_NE(a, b);
    EXPECT_NE(stateOf(a), stateOf(b));
    // Ends both waiting logins while their adapters still exist; the background coroutines hold
    // bare pointers to them.
    waitFor(first.destroy());
    waitFor(second.destroy());
}

TEST(LoginResultText, MasksTheIdentity)
{
    // toString() keeps the first two and last two characters of the identity, so UNION-QQ-8e1f4a
    // becomes UN***4a, and leaves the other fields readable.
    const LoginResult result {
        QStringLiteral("UNION-QQ-8e1f4a"), QStringLiteral("山中客"), QStringLiteral("https://a"), 1};
    EXPECT_EQ(result.toString(),
        QStringLiteral("LoginResult{openId: UN***4a, name: 山中客, avatar: https://a, gender: 1}"));
    // A text as short as these five characters is hidden whole, since showing four of them would
    // give nearly all of it away.
    EXPECT_EQ(LoginResult::maskId(QStringLiteral("short")), QStringLiteral("***"));
}

} // namespace
