/*
 * Drives real web-view sign-in windows against a fake provider and checks how a login ends: by the
 * callback, by closing the window, or with the program. Each test scripts the authorisation page,
 * starts the login as a coroutine and then runs the event loop until the shared state says it is
 * done. The environment object hands the adapter its settings and windows and remembers the newest
 * window, through which the tests look at it and close it. It is installed globally during set-up
 * and has to be withdrawn before the fixture goes.
 */
#include "desktop/platform/webview/web_login_window.h"
#include "module/open/qq_open_api.h"
#include "testkit/open/fake_open_env.h"
#include "testkit/open/fake_open_provider.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The real web-view windows, with their profile in the test's folder and the providers' fake.
class WebviewTestEnv : public OpenLoginEnv
{
public:
    bool isWebViewAvailable() const override { return true; }
    std::unique_ptr<OpenLoginWindow> createWindow(const OpenLoginWindow::Spec &spec) override
    {
        auto window = std::make_unique<WebLoginWindow>(spec);
        // Ownership goes to the caller; the QPointer only watches and turns null when the window
        // is deleted.
        last = window.get();
        return window;
    }
    QString webviewPath() const override { return folder; }
    OpenConfig config() const override { return settings; }

    QString folder;
    OpenConfig settings;
    QPointer<WebLoginWindow> last;
};

// Shared between a test and its coroutine: after done, either result is set or failure holds the
// message.
struct WebLogin
{
    bool done = false;
    std::optional<LoginResult> result;
    QString failure;
};

// The state is taken by value, so the coroutine keeps it alive; the adapter is a bare pointer and
// has to outlive the login. Only an AppException is caught here: with another exception done stays
// false and the waiting test runs into its time limit.
QCoro::Task<> runWebLogin(OpenApi *adapter, std::shared_ptr<WebLogin> state)
{
    try {
        auto login = adapter->login();
        state->result = co_await std::move(login);
    } catch (const AppException &error) {
        state->failure = error.message();
    }
    state->done = true;
}

class WebLoginWindowTest : public ServicesTest
{
protected:
    // The engine reads the variable when it starts, so it is set before the first window of the
    // suite.
    static void SetUpTestSuite()
    {
        // The engine's sandbox refuses to run as root, which is how the tests run here.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    void SetUp() override
    {
        ServicesTest::SetUp();
        env.folder = path(QStringLiteral("webview"));
        env.settings = provider.config();
        OpenLoginEnv::install(&env);
    }

    void TearDown() override
    {
        // The installed pointer leads into this fixture, so it is withdrawn while env still
        // exists.
        OpenLoginEnv::install(nullptr);
        ServicesTest::TearDown();
    }

    FakeOpenProvider provider;
    WebviewTestEnv env;
};

TEST_F(WebLoginWindowTest, ALocalPageRedirectingToTheCallbackCompletesTheLogin)
{
    provider.qqUser("OPENID-WEB", "UNION-WEB-7", "网页作者", "https://q.test/web.png", "男");
    // The provider's authorisation page answers with a redirect to the app's callback, as after the
    // author has agreed.
    LoopbackServer::Script authorize;
    // The answer is built per request, since the state value differs from login to login and has
    // to come back unchanged.
    authorize.dynamic = [](const LoopbackServer::Received &request) {
        LoopbackServer::Script answer;
        answer.status = 302;
        answer.contentType = "text/html";
        answer.body = "<html><body>redirecting</body></html>";
        answer.headers["Location"]
            = "https://app.corvane.test/cb/qq?code=WEBCODE5&state=" + request.param("state");
        return answer;
    };
    provider.answer("/oauth2.0/authorize", authorize);

    QQOpenApi adapter;
    auto state = std::make_shared<WebLogin>();
    auto running = runWebLogin(&adapter, state);
    Q_UNUSED(running);
    // The task starts at once and runs to its first real wait, so the window is already there
    // without turning the event loop.
    ASSERT_NE(env.last, nullptr);
    EXPECT_EQ(env.last->window()->windowTitle(), QStringLiteral("QQ登录"));
    EXPECT_EQ(env.last->window()->size(), QSize(450, 450));
    ASSERT_TRUE(waitUntil([&] { return state->done; }, 60000)) << "the web view never reached the callback";
    ASSERT_TRUE(state->result) << state->failure.toStdString();
    // The login's openId carries the union id given to qqUser() above, not "OPENID-WEB".
    EXPECT_EQ(state->result->openId, QStringLiteral("UNION-WEB-7"));
    EXPECT_EQ(state->result->name, QStringLiteral("网页作者"));
    // The code from the redirect reappears in the token request, which shows that the window
    // passed it on.
    EXPECT_EQ(provider.last("/oauth2.0/token").param("code"), "WEBCODE5");
    // Deleted or merely hidden both count as closed; the null test comes first because the window
    // may go during the wait.
    EXPECT_TRUE(waitUntil([&] { return env.last.isNull() || !env.last->window()->isVisible(); }))
        << "the window closes on the callback";
    waitFor(adapter.destroy());
    EXPECT_TRUE(QDir(env.folder).exists()) << "the profile keeps its data in its folder";
}

TEST_F(WebLoginWindowTest, ClosingTheRealWindowCancels)
{
    LoopbackServer::Script page;
    page.contentType = "text/html";
    page.body = "<html><body>请扫码登录</body></html>";
    // This page never redirects, so the login stays pending until the window is closed.
    provider.answer("/oauth2.0/authorize", page);
    QQOpenApi adapter;
    auto state = std::make_shared<WebLogin>();
    auto running = runWebLogin(&adapter, state);
    Q_UNUSED(running);
    ASSERT_NE(env.last, nullptr);
    // Closing waits until the page has been requested, so that a login under way is cancelled.
    ASSERT_TRUE(waitUntil([&] { return provider.count("/oauth2.0/authorize") > 0; }, 60000));
    env.last->window()->close();
    ASSERT_TRUE(waitUntil([&] { return state->done; }));
    EXPECT_EQ(state->failure, QStringLiteral("取消QQ登录"));
}

// The program ends when its main window closes; a sign-in window still open does not keep it running
// without one.
TEST_F(WebLoginWindowTest, ClosingTheMainWindowEndsTheProgramWhileTheSignInWindowIsOpen)
{
    LoopbackServer::Script page;
    page.contentType = "text/html";
    page.body = "<html><body>请扫码登录</body></html>";
    provider.answer("/oauth2.0/authorize", page);
    QWidget mainWindow;
    mainWindow.show();
    QQOpenApi adapter;
    auto state = std::make_shared<WebLogin>();
    auto running = runWebLogin(&adapter, state);
    Q_UNUSED(running);
    ASSERT_NE(env.last, nullptr);
    ASSERT_TRUE(env.last->window()->isVisible());

    // Should the program stay up, the watchdog closes the sign-in window (the last one) to end it.
    bool keptRunning = false;
    // The window may be deleted before the watchdog fires, so the lambda asks a QPointer.
    QPointer<WebLoginWindow> signIn = env.last;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
        keptRunning = true;
        if (signIn)
            signIn->close();
    });
    watchdog.start(10000);
    // The close is queued to run inside exec(); a quit asked for before the loop starts would have
    // no effect on it.
    QTimer::singleShot(0, &mainWindow, [&] { mainWindow.close(); });
    QApplication::exec();
    // The waits below run events too, and the watchdog must not fire in them.
    watchdog.stop();
    EXPECT_FALSE(keptRunning) << "the program kept running for the sign-in window alone";

    waitFor(adapter.destroy());
    // How the login ended is left open here; it only has to end once the adapter is destroyed.
    ASSERT_TRUE(waitUntil([&] { return state->done; }));
}

} // namespace
