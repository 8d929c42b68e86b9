/*
 * Plays whole sign-in flows through the window's widgets with clicks and key strokes, and reads
 * the outcome from the route's result, the toasts, the account state and the requests the fake
 * service recorded. open() runs LoginRoute::go as a detached coroutine whose result lands in
 * closedWith, while the window's local navigator changes the pages that page() and waitPage() look
 * up by type. Pages, answers and closing arrive through the event loop, so a test waits for a
 * state before it builds on it. Answers are registered before the press that asks for them.
 */
#include "desktop/page/home/login/bind_account_page.h"
#include "desktop/page/home/login/eye_button.h"
#include "desktop/page/home/login/forget_password_page.h"
#include "desktop/page/home/login/forget_set_password_page.h"
#include "desktop/page/home/login/login_button.h"
#include "desktop/page/home/login/login_link.h"
#include "desktop/page/home/login/login_page.h"
#include "desktop/page/home/login/login_route.h"
#include "desktop/page/home/login/register_page.h"
#include "desktop/page/home/login/third_login_button.h"
#include "login_fixture.h"
#include "testkit/contrast.h"
#include "testkit/open/fake_open_provider.h"
#include "testkit/scoped_environment.h"
#include "testkit/theme_ways.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/input/app_input.h"
#include "widget/input/country_code_select_view.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The sign-in window in a window of the test (root navigator with "/login", overlay for the waiting
// dialog and the toasts), over the real account state and the fake app service, driven as the author
// drives it: typing into the fields and pressing the buttons.
class SignInWindowTest : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // The page's own navigator is the one of the window here.
        Routes::unregisterNested(1, nested.get());
        // The navigator, the view and the overlay are handed this window as parent; TearDown
        // deletes the window alone.
        window = new QWidget;
        window->resize(1036, 729);
        root = new RouteNavigator(window);
        // The page underneath. With the sign-in window open the root navigator therefore holds two
        // routes.
        root->push(QStringLiteral("/"));
        Routes::setRoot(root);
        view = new NavigatorView(root, PageTable({LoginRoute::getPage()}), std::nullopt, window);
        view->setGeometry(window->rect());
        overlay = new OverlayHost(window);
        window->show();
        // The external sign-ins take their settings from the fake provider, so the addresses and
        // keys they use are its own.
        openEnv.settings = provider.config();
    }

    void TearDown() override
    {
        // Withdrawn before the window is deleted, or Routes would keep a pointer to a dead
        // navigator.
        Routes::setRoot(nullptr);
        delete window;
        // Handles what the deletion left in the queue while the base fixture is still standing.
        QCoreApplication::processEvents();
        LoginFixture::TearDown();
    }

    // Opens the window as the home frame does and remembers what it closes with.
    void open(const QString &initialPage = QStringLiteral("/"))
    {
        // Forgets the result of an earlier opening, which windowClosed() could otherwise take for
        // this one's.
        closedWith.reset();
        // Captures nothing: the coroutine runs on after open() has returned and the lambda object
        // is gone, so captures would dangle. The page name is passed by value into the coroutine
        // frame, and the pointer leads to a fixture member.
        auto going = [](std::optional<bool> *out, QString page) -> QCoro::Task<> {
            const bool result = co_await LoginRoute::go(page);
            *out = result;
        };
        detachLogged(going(&closedWith, initialPage), QStringLiteral("test.open"));
        ASSERT_TRUE(waitUntil([&] { return route() && route()->isReady(); }));
    }

    // Null when the topmost page of the root view is not the sign-in window, which windowClosed()
    // relies on.
    LoginRoute *route() const { return qobject_cast<LoginRoute *>(view->topWidget()); }
    // Null when the window is closed or another type of page is on top, so it also serves as a
    // test of which page shows.
    template<typename P> P *page() const
    {
        LoginRoute *r = route();
        return r ? qobject_cast<P *>(r->localRoute()->view()->topWidget()) : nullptr;
    }
    // If the wait runs out, this returns what the last look found: null, or a page that is not
    // ready yet.
    template<typename P> P *waitPage() const
    {
        P *found = nullptr;
        waitUntil([&] {
            found = page<P>();
            return found && found->isReady();
        });
        return found;
    }
    // Needs both: the widget gone from the view and the result delivered by the coroutine. Either
    // one can come first, and the tests read closedWith right afterwards.
    bool windowClosed() const { return !route() && closedWith.has_value(); }

    // Sends key strokes instead of setting the text, so the field's limits act as they do on real
    // typing. The characters are added to what the field holds; clear it first to replace a text.
    static void type(AppInput *input, const QString &text)
    {
        input->field()->setFocus();
        QTest::keyClicks(input->field(), text);
    }
    // A click as the author makes it: a button takes one press each half second.
    static void press(StableBtn *button)
    {
        ASSERT_TRUE(button->isVisible()) << button->accessibleName().toStdString();
        // Without this wait, a press soon after another on the same button would fall into that
        // pause and do nothing.
        ASSERT_TRUE(waitUntil([&] { return button->isReady(); }));
        sendClick(button);
    }

    FakeOpenProvider provider;
    QWidget *window = nullptr;
    RouteNavigator *root = nullptr;
    NavigatorView *view = nullptr;
    OverlayHost *overlay = nullptr;
    // Empty while the window is open, true after a sign-in, false when it closed without one.
    std::optional<bool> closedWith;
};

TEST_F(SignInWindowTest, TheWindowLiesOverThePageWithTheSignInPageInItsCard)
{
    open();
    EXPECT_EQ(route()->card()->size(), QSize(372, 574));
    EXPECT_EQ(route()->initialPage(), QStringLiteral("/"));
    LoginPage *login = waitPage<LoginPage>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->hintLabel()->text(), QStringLiteral("请输入您的账号密码，完成登录"));
    EXPECT_EQ(login->phoneInput()->field()->placeholderText(), QStringLiteral("请输入新的手机号"));
    EXPECT_EQ(login->secretInput()->field()->placeholderText(), QStringLiteral("请输入密码"));
    EXPECT_EQ(login->secretInput()->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login->countryCode()->selectedCode(), 86);
    EXPECT_TRUE(login->forgetLink()->isVisible());
    EXPECT_FALSE(login->contactRow()->isVisible());
    EXPECT_EQ(login->modeSwitch()->text(), QStringLiteral("验证码登录"));
    EXPECT_FALSE(login->loginButton()->activeLook());
    for (OpenPlatform platform : {OpenPlatform::qq, OpenPlatform::wx, OpenPlatform::wb})
        EXPECT_TRUE(login->thirdButton(platform)->isVisible());

    // Phone: digits only, at most 11; the code: digits only, at most 6; the password: at most 20.
    type(login->phoneInput(), QStringLiteral("138 0013a8000999"));
    EXPECT_EQ(login->phoneInput()->text(), QStringLiteral("13800138000"));
    // These are 27 characters, of which the first 20 are kept.
    type(login->secretInput(), QStringLiteral("abcdefghij_klmnopqrstuvwxyz"));
    EXPECT_EQ(login->secretInput()->text().size(), 20);
    // The look follows the two texts alone: the agreement is not ticked yet and is asked for only
    // on the press.
    EXPECT_TRUE(login->loginButton()->activeLook());
    press(login->eyeButton());
    EXPECT_EQ(login->secretInput()->field()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(login->eyeButton()->isOpen());

    press(login->modeSwitch());
    EXPECT_EQ(login->hintLabel()->text(), QStringLiteral("未注册的手机号将自动注册"));
    EXPECT_EQ(login->secretInput()->field()->placeholderText(), QStringLiteral("请输入验证码"));
    EXPECT_EQ(login->secretInput()->text().size(), 20) << "the text stays when the mode changes";
    EXPECT_FALSE(login->eyeButton()->isVisible());
    EXPECT_EQ(login->codeButton()->text(), QStringLiteral("验证码"));
    EXPECT_FALSE(login->forgetLink()->isVisible());
    EXPECT_FALSE(login->contactRow()->isVisible()) << "only after a code was sent";
    // The 20 characters kept from the password mode are already over the limit of 6 for a code, so
    // they must go before typing.
    login->secretInput()->field()->clear();
    // Without the letter and the space this is 12345678, cut to 123456.
    type(login->secretInput(), QStringLiteral("12a34 5678"));
    EXPECT_EQ(login->secretInput()->text(), QStringLiteral("123456"));

    // The close button closes the window without a result.
    press(login->findChild<CloseBtn *>());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    // The optional must hold false; an empty one would not compare equal.
    EXPECT_EQ(closedWith, false);
}

// The sign-in page's texts show the theme they are in, whether the window opened in it or the theme
// switched while it showed, and read against the card: the heading, the grey hint and the links.
TEST_F(SignInWindowTest, TheTextsFollowTheThemeStartedInOrSwitchedTo)
{
    // These labels are looked up by their text, so a changed wording makes the lookup return null
    // and fails the assertion below.
    auto labelShowing = [](QWidget *page, const QString &text) -> QLabel * {
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    };
    // A function rather than a value, so that the colour is read after the switch and belongs to
    // the theme being shown.
    auto muted = [] {
        QColor colour = themes::colorText();
        colour.setAlphaF(0.5);
        return colour;
    };
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        // The start theme is set before the window is built and the shown one after its page is
        // ready, so both building in a theme and switching to it are covered.
        ThemeProvider::instance()->changeTheme(way.startIn);
        open();
        LoginPage *login = waitPage<LoginPage>();
        ASSERT_NE(login, nullptr);
        ThemeProvider::instance()->changeTheme(way.showIn);
        // Read once the pages' entries have run (their fading effects are gone).
        ASSERT_TRUE(waitUntil([&] {
            // Looks at the page and each parent below the test window, since an effect on any of
            // them would blend the colours in the grabbed picture.
            for (QWidget *widget = login; widget && widget != window; widget = widget->parentWidget()) {
                if (widget->graphicsEffect())
                    return false;
            }
            return true;
        }));
        const QImage picture = window->grab().toImage();
        struct Text
        {
            const char *name;
            QLabel *label;
            QColor expected;
            // What it must reach against the card at night: body text 4.5, a grey hint 3.
            double readable;
        };
        const Text texts[] = {
            {"greeting", labelShowing(login, QStringLiteral("您好，")), themes::colorPrimary(), 3},
            {"welcome", labelShowing(login, QStringLiteral("欢迎使用墨岚创作")), themes::colorText(), 4.5},
            {"hint", login->hintLabel(), muted(), 3},
            {"other ways", labelShowing(login, QStringLiteral("其他登录方式")), muted(), 3},
        };
        for (const Text &text : texts) {
            SCOPED_TRACE(text.name);
            ASSERT_NE(text.label, nullptr);
            // Compared with alpha: the muted colour is the text colour at half opacity, and a name
            // without alpha could not tell the two apart.
            EXPECT_EQ(text.label->palette().color(QPalette::WindowText).name(QColor::HexArgb),
                text.expected.name(QColor::HexArgb));
            // By day the primary colour and the grey hints are lighter, as the day's design has them.
            if (way.showIn != QStringLiteral("night"))
                continue;
            // The picture is of the whole window, so the label's box is mapped into it. Its top
            // left pixel serves as the card's colour, which holds as long as no glyph reaches that
            // corner.
            const QRect box(text.label->mapTo(window, QPoint(0, 0)), text.label->size());
            const QColor card = picture.pixelColor(box.topLeft());
            EXPECT_GE(testkit::strongestContrast(picture, box, card), text.readable)
                << "over " << card.name().toStdString();
        }
        EXPECT_EQ(login->forgetLink()->shownColor().name(), themes::colorText().name());
        press(login->findChild<CloseBtn *>());
        ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    }
    // The theme provider is one shared instance, so the day theme is put back for the tests that
    // follow.
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

// The agreements' links open their pages on the app service's host; a deployment without the host says
// so instead of doing nothing.
TEST_F(SignInWindowTest, TheAgreementLinksSayWhenTheDeploymentHasNoHost)
{
    ScopedEnvironment environment;
    environment.set("CORVANE_APP_HOST", std::nullopt);
    open();
    LoginPage *login = waitPage<LoginPage>();
    ASSERT_NE(login, nullptr);
    for (const QString &link : {QStringLiteral("用户协议"), QStringLiteral("隐私政策")}) {
        SCOPED_TRACE(link.toStdString());
        LoginLink *button = nullptr;
        // The link shows its name in title brackets, while the toast uses the bare name: 《用户协议》
        // leads to "用户协议未配置".
        for (auto *candidate : login->findChildren<LoginLink *>()) {
            if (candidate->text() == QStringLiteral("《") + link + QStringLiteral("》"))
                button = candidate;
        }
        ASSERT_NE(button, nullptr);
        // The toasts pile up in the list, so the first link's must go before the second is judged.
        fails.clear();
        press(button);
        ASSERT_TRUE(waitUntil([&] { return !fails.isEmpty(); }));
        EXPECT_EQ(fails, QStringList {link + QStringLiteral("未配置")});
    }
}

TEST_F(SignInWindowTest, APasswordSignInClosesTheWindowSignedIn)
{
    // A recognisable token, so that the search for leaked secrets at the end can look for it along
    // with the password.
    const std::string token = longToken('W');
    service().ok("/oauth/loginEasy", FakeAppService::loginData(6001, token, "窗口里的人"));
    open();
    LoginPage *login = waitPage<LoginPage>();
    type(login->phoneInput(), QStringLiteral("13800138000"));
    type(login->secretInput(), QStringLiteral("Window_pw1"));
    press(login->loginButton());
    // Read straight after the press: the refusal comes without waiting for the service. Ticking
    // the agreement and pressing again is enough, as the fields keep their texts.
    EXPECT_EQ(fails, QStringList {QStringLiteral("请勾选同意后再进行登录")});
    press(login->agreement());
    press(login->loginButton());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, true);
    EXPECT_EQ(Master::uid(), 6001);
    EXPECT_TRUE(Master::isUserLogged());
    EXPECT_EQ(leakedSecrets({QStringLiteral("Window_pw1"), QString::fromStdString(token)}), QStringList());
}

// The code check answers with a ticket and flag 1, which leads to the register page. That page
// hands its password back to the sign-in page, and only then is /oauth/loginEasy asked, with the
// new password in its body.
TEST_F(SignInWindowTest, ACodeSignInOfANewNumberSetsItsPasswordOnTheRegisterPage)
{
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    service().ok("/oauth/validCode/check", {{"ticket", "WIN-TICKET"}, {"flag", 1}});
    service().ok("/oauth/loginEasy", FakeAppService::loginData(6002, longToken('N'), "新作者"));
    open();
    LoginPage *login = waitPage<LoginPage>();
    press(login->agreement());
    press(login->modeSwitch());
    type(login->phoneInput(), QStringLiteral("13800138000"));
    press(login->codeButton());
    // The button shows the countdown of the answer, so "60s" tells that the send has come back.
    ASSERT_TRUE(waitUntil([&] { return login->codeButton()->text() == QStringLiteral("60s"); }));
    EXPECT_TRUE(login->contactRow()->isVisible());
    type(login->secretInput(), QStringLiteral("864200"));
    press(login->loginButton());

    RegisterPage *reg = waitPage<RegisterPage>();
    ASSERT_NE(reg, nullptr);
    EXPECT_FALSE(reg->confirmButton()->activeLook());
    // Seven characters, so the length fits and the hyphen alone causes the refusal. The page stays
    // open for another try.
    type(reg->passwordInput(), QStringLiteral("ab-cd12"));
    press(reg->confirmButton());
    EXPECT_EQ(fails, QStringList {QStringLiteral("请输入6-20位，字母、数字密码")});
    reg->passwordInput()->field()->clear();
    type(reg->passwordInput(), QStringLiteral("Fresh_pw22"));
    press(reg->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, true);
    EXPECT_EQ(service().body("/oauth/loginEasy")["password"], "Fresh_pw22");
    EXPECT_EQ(Master::uid(), 6002);
    EXPECT_EQ(
        leakedSecrets({QStringLiteral("Fresh_pw22"), QStringLiteral("WIN-TICKET"), QStringLiteral("864200")}),
        QStringList());
}

// No code is sent in this test: the sign-in page lets a check through without one, unlike the
// first forgotten-password page.
TEST_F(SignInWindowTest, ClosingTheRegisterPageClosesTheWindowSignedOut)
{
    service().ok("/oauth/validCode/check", {{"ticket", "T"}, {"flag", 1}});
    open();
    LoginPage *login = waitPage<LoginPage>();
    press(login->agreement());
    press(login->modeSwitch());
    type(login->phoneInput(), QStringLiteral("13800138000"));
    type(login->secretInput(), QStringLiteral("111111"));
    press(login->loginButton());
    RegisterPage *reg = waitPage<RegisterPage>();
    ASSERT_NE(reg, nullptr);
    // Back leaves only the register page, whereas its close button, pressed further down, ends the
    // whole window.
    press(reg->backButton());
    ASSERT_NE(waitPage<LoginPage>(), nullptr) << "back lands on the sign-in page";
    EXPECT_FALSE(windowClosed());

    // The number, the code and the ticked agreement are still there, so one press runs the check
    // again and reopens the register page.
    press(waitPage<LoginPage>()->loginButton());
    reg = waitPage<RegisterPage>();
    ASSERT_NE(reg, nullptr);
    press(reg->findChild<CloseBtn *>());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, false);
    // Without a password from the register page the sign-in request is not made, even though the
    // code was checked twice.
    EXPECT_EQ(service().count("/oauth/loginEasy"), 0u);
    EXPECT_EQ(Master::uid(), 0);
}

TEST_F(SignInWindowTest, AForgottenPasswordIsResetAndTheAuthorIsBackOnTheSignInPage)
{
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    service().ok("/oauth/validCode/check", {{"ticket", "RESET-TICKET"}});
    service().ok("/oauth/forget");
    open();
    // The path runs over three pages of the local navigator: sign-in, number and code, new
    // password. Success on the last closes it and the one before it.
    press(waitPage<LoginPage>()->forgetLink());
    ForgetPasswordPage *first = waitPage<ForgetPasswordPage>();
    ASSERT_NE(first, nullptr);
    type(first->phoneInput(), QStringLiteral("13800138000"));
    press(first->codeButton());
    ASSERT_TRUE(waitUntil([&] { return first->codeButton()->text() == QStringLiteral("60s"); }));
    type(first->codeInput(), QStringLiteral("975310"));
    EXPECT_TRUE(first->verifyButton()->activeLook());
    press(first->verifyButton());

    ForgetSetPasswordPage *second = waitPage<ForgetSetPasswordPage>();
    ASSERT_NE(second, nullptr);
    type(second->passwordInput(), QStringLiteral("Again_pw3"));
    type(second->repeatInput(), QStringLiteral("Again_pw4"));
    press(second->confirmButton());
    EXPECT_EQ(fails, QStringList {QStringLiteral("两次密码不一致")});
    // Only the repeat is replaced; the first field keeps its text after the mismatch.
    second->repeatInput()->field()->clear();
    type(second->repeatInput(), QStringLiteral("Again_pw3"));
    press(second->confirmButton());
    // The sign-in page is on top again only when both forgotten-password pages have closed.
    ASSERT_NE(waitPage<LoginPage>(), nullptr);
    EXPECT_EQ(infos, QStringList {QStringLiteral("修改成功")});
    EXPECT_EQ(service().body("/oauth/forget"),
        (Json {{"type", 1}, {"password", "Again_pw3"}, {"ticket", "RESET-TICKET"}}));
    // A reset does not sign in: the window stays open and no user is set.
    EXPECT_FALSE(windowClosed());
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_EQ(leakedSecrets(
                  {QStringLiteral("Again_pw3"), QStringLiteral("RESET-TICKET"), QStringLiteral("975310")}),
        QStringList());
}

TEST_F(SignInWindowTest, BackToTheSignInPageFromTheSecondForgottenPasswordPage)
{
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    service().ok("/oauth/validCode/check", {{"ticket", "T2"}});
    open();
    press(waitPage<LoginPage>()->forgetLink());
    ForgetPasswordPage *first = waitPage<ForgetPasswordPage>();
    type(first->phoneInput(), QStringLiteral("13800138000"));
    press(first->codeButton());
    ASSERT_TRUE(waitUntil([&] { return first->codeButton()->text() == QStringLiteral("60s"); }));
    type(first->codeInput(), QStringLiteral("123456"));
    press(first->verifyButton());
    ForgetSetPasswordPage *second = waitPage<ForgetSetPasswordPage>();
    ASSERT_NE(second, nullptr);
    press(second->backToLogin());
    ASSERT_NE(waitPage<LoginPage>(), nullptr);
    // One route left means that both pages above were removed and the original sign-in page shows,
    // not a new one pushed on top of them.
    EXPECT_EQ(route()->localRoute()->navigator()->routes().size(), 1);
}

// The refused /oauth/login leads to the bind page, where one button works in two steps: the first
// press checks the code and reveals the password row, the second registers the account with that
// password.
TEST_F(SignInWindowTest, AnExternalAccountWithoutAnAccountIsBoundToANewNumber)
{
    provider.qqUser("OPENID-WIN", "UNION-WIN-42", "窗口QQ", "https://q.test/w.png", "女");
    service().fail("/oauth/login", 1102, "未绑定");
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}, {"flag", 1}});
    service().ok("/oauth/validCode/check", {{"ticket", "BIND-WIN"}, {"flag", 1}});
    service().ok("/oauth/register", FakeAppService::loginData(6003, longToken('Q'), "窗口QQ"));
    open();
    LoginPage *login = waitPage<LoginPage>();
    press(login->agreement());
    press(login->thirdButton(OpenPlatform::qq));
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    FakeLoginWindow *qq = openEnv.last();
    // The state is taken from the address the external window loaded and sent back unchanged, as
    // OAuth expects of a provider, so the answer can be matched to its request.
    const QString state = QUrlQuery(qq->loaded.value(0)).queryItemValue(QStringLiteral("state"));
    // Plays the provider's redirect to the callback address, which carries the code.
    qq->request(QUrl(QStringLiteral("https://app.corvane.test/cb/qq?code=QQWIN&state=") + state));

    BindAccountPage *bind = waitPage<BindAccountPage>();
    ASSERT_NE(bind, nullptr);
    EXPECT_FALSE(bind->passwordRow()->isVisible());
    type(bind->phoneInput(), QStringLiteral("13800138000"));
    press(bind->codeButton());
    ASSERT_TRUE(waitUntil([&] { return bind->codeButton()->text() == QStringLiteral("60s"); }));
    type(bind->codeInput(), QStringLiteral("246813"));
    press(bind->bindButton());
    ASSERT_TRUE(waitUntil([&] { return bind->passwordRow()->isVisible(); }));
    // Number and code are locked once checked, so the ticket stays tied to the number it was
    // issued for. The button goes inactive until a password is typed.
    EXPECT_FALSE(bind->phoneInput()->isEnabled());
    EXPECT_FALSE(bind->codeInput()->isEnabled());
    EXPECT_FALSE(bind->bindButton()->activeLook());
    type(bind->passwordInput(), QStringLiteral("Bound_pw9"));
    press(bind->bindButton());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, true);
    EXPECT_EQ(infos, QStringList {QStringLiteral("绑定成功，欢迎使用墨岚")});
    EXPECT_EQ(Master::uid(), 6003);
    const Json body = service().body("/oauth/register");
    // The account is identified by the union id, not by the open id, which the user data holds as
    // well.
    EXPECT_EQ(body["identity"], "UNION-WIN-42");
    EXPECT_EQ(body["credential"], "Bound_pw9");
    // The provider gives the gender as a word; "女" becomes 2 in the request.
    EXPECT_EQ(body["gender"], 2);
    EXPECT_EQ(
        leakedSecrets({QStringLiteral("UNION-WIN-42"), QStringLiteral("OPENID-WIN"), QStringLiteral("QQWIN"),
            QStringLiteral("Bound_pw9"), QStringLiteral("BIND-WIN"), provider.config().qqClientSecret}),
        QStringList());
}

TEST_F(SignInWindowTest, ClosingTheSignInWindowWhileTheExternalWindowIsOpenEndsItQuietly)
{
    open();
    LoginPage *login = waitPage<LoginPage>();
    press(login->agreement());
    press(login->thirdButton(OpenPlatform::wx));
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    // A guarded pointer, because closing may delete the external window; the wait below accepts a
    // deleted window as well as a closed one.
    QPointer<FakeLoginWindow> wx = openEnv.last();
    press(login->findChild<CloseBtn *>());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, false);
    ASSERT_TRUE(waitUntil([&] { return !wx || wx->isClosed; })) << "the external window closes with it";
    // The author closed the window on purpose, so the abandoned external sign-in must not report a
    // failure.
    EXPECT_TRUE(fails.isEmpty()) << fails.join(u' ').toStdString();
    EXPECT_EQ(service().count("/oauth/login"), 0u);
    EXPECT_EQ(Master::uid(), 0);
}

TEST_F(SignInWindowTest, OpensDirectlyAtAGivenPageAndASecondOpenIsRefused)
{
    open(QStringLiteral("/forget_password"));
    EXPECT_NE(waitPage<ForgetPasswordPage>(), nullptr);
    std::optional<bool> second;
    // Captures nothing, for the same reason as the coroutine in open(); the result goes to the
    // local variable the test waits on.
    auto again = [](std::optional<bool> *out) -> QCoro::Task<> {
        const bool result = co_await LoginRoute::go();
        *out = result;
    };
    detachLogged(again(&second), QStringLiteral("test.again"));
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(second, false) << "the window already open is not opened twice";
    // The page underneath and the one sign-in window; the refused call has pushed nothing.
    EXPECT_EQ(root->routes().size(), 2);
    // Its close button closes the whole window without a result.
    press(page<ForgetPasswordPage>()->findChild<CloseBtn *>());
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, false);
}

} // namespace

// Escape, as the keyboard delivers it to the window: back from a page of the window to the one below,
// and on the first page the window closes without a result.
TEST_F(SignInWindowTest, EscapeGoesBackAPageAndClosesTheWindowOnItsFirstPage)
{
    // The keys below go to the native window and Qt passes them on to the focus widget, so the
    // window has to be active first.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    open();
    LoginPage *login = waitPage<LoginPage>();
    ASSERT_NE(login, nullptr);
    press(login->forgetLink());
    ASSERT_NE(waitPage<ForgetPasswordPage>(), nullptr);
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return page<LoginPage>() != nullptr; }));
    // Escape took away one page only; the route has not delivered a result.
    EXPECT_FALSE(closedWith.has_value());

    // With the keyboard in a field of the page.
    login = waitPage<LoginPage>();
    // A line edit with the focus gets the key first, so this covers that it does not keep Escape
    // to itself.
    login->phoneInput()->field()->setFocus();
    for (const char digit : {'1', '3', '8'})
        QTest::keyClick(window->windowHandle(), digit);
    // Shows that keys sent to the window do arrive in the field, so the Escape that follows takes
    // the same way.
    EXPECT_EQ(login->phoneInput()->text(), QStringLiteral("138"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return windowClosed(); }));
    EXPECT_EQ(closedWith, false);
}
