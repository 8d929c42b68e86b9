/*
 * Exercises the sign-in view model along its three ways in: password, code and external account. A
 * test scripts the service by path, starts an operation and compares the requests, toasts,
 * navigation and the account in Master. Operations that wait for another page, a provider's window
 * or a late answer are held as tasks, and the test pops the page, answers or closes the window, or
 * moves the clock before awaiting them. Refused input must leave the request list empty, and an
 * attempt that fails or is abandoned must leave the uid at 0.
 */
#include "desktop/page/home/login/vm/login_page_vm.h"
#include "desktop/page/home/login/vm/third_register_data.h"
#include "login_fixture.h"
#include "testkit/case_name.h"
#include "testkit/open/fake_open_provider.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The sign-in page's view model over the real account state and the fake app service; its countdown
// and the answer limit run on a manual clock.
class LoginPageVmTest : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // Made after the base fixture is ready, and anew for each test, so mode, ticked box and
        // countdown start from their defaults.
        vm = std::make_unique<LoginPageVm>(clock);
        start(*vm, screen);
    }

    void TearDown() override
    {
        // Also runs after a test that disposed the page itself, so disposing twice has to be
        // harmless.
        vm->dispose();
        vm.reset();
        LoginFixture::TearDown();
    }

    // Runs the operation to its end.
    void run(QCoro::Task<> task) { waitFor(std::move(task)); }

    // The clock and the screen are declared first and so outlive the view model.
    ManualScheduler clock;
    ScreenHost screen;
    std::unique_ptr<LoginPageVm> vm;
};

TEST_F(LoginPageVmTest, StartsInPasswordModeUntickedAndDisabled)
{
    EXPECT_TRUE(vm->passwordMode());
    EXPECT_FALSE(vm->agreed());
    EXPECT_FALSE(vm->passwordVisible());
    EXPECT_FALSE(vm->loginEnabled());
    EXPECT_FALSE(vm->codeSent());
    EXPECT_FALSE(vm->counting());
    // The resting value, shown by no label: the button carries its text until a code has been
    // sent.
    EXPECT_EQ(vm->countdown(), 60);
    EXPECT_EQ(vm->countryCode(), 86);
    EXPECT_EQ(vm->sendButtonText(), QStringLiteral("验证码"));
    EXPECT_EQ(vm->hintText(), QStringLiteral("请输入您的账号密码，完成登录"));
    vm->togglePasswordMode();
    EXPECT_EQ(vm->hintText(), QStringLiteral("未注册的手机号将自动注册"));

    vm->fieldsChanged(QStringLiteral("13800138000"), QString());
    EXPECT_FALSE(vm->loginEnabled());
    // One character is enough to enable the button, which needs two filled fields and no more. The
    // length is judged only when signing in.
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("a"));
    EXPECT_TRUE(vm->loginEnabled());
    vm->fieldsChanged(QString(), QStringLiteral("a"));
    EXPECT_FALSE(vm->loginEnabled());
}

// What the page refuses before anything is sent.
struct RefusalCase
{
    const char *name;
    bool agreed;
    bool passwordMode;
    QString phone;
    // A password or a code, depending on passwordMode.
    QString secret;
    QString toast; // empty: nothing at all
};

class LoginRefusalTest
    : public LoginPageVmTest
    , public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(LoginRefusalTest, ShowsThePagesMessageAndSendsNothing)
{
    const RefusalCase &c = GetParam();
    // The fields are never reported in this test, so the refusals rest on the arguments of the
    // call.
    vm->setAgreed(c.agreed);
    if (!c.passwordMode)
        vm->togglePasswordMode();
    run(vm->checkAndLogin(c.phone, c.secret));
    EXPECT_EQ(fails, c.toast.isEmpty() ? QStringList() : QStringList {c.toast});
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(service().requests().empty());
    EXPECT_TRUE(screen.backs.isEmpty());
    // The refusal comes before the waiting display is raised, so there is nothing to hide again.
    EXPECT_EQ(screen.waitingShown, 0);
    EXPECT_EQ(Master::uid(), 0);
}

// The rows show the order of the checks. An empty field ends silently. Then abc12, with 5
// characters, gets the length message, while abc-12 has 6, passes that check and fails on the
// hyphen. A password of 21 letters is too long and gets the same message as a forbidden character.
INSTANTIATE_TEST_SUITE_P(Inputs, LoginRefusalTest,
    ::testing::Values(RefusalCase {"phone empty", true, true, QString(), QStringLiteral("abc123"), QString()},
        RefusalCase {"secret empty", true, true, QStringLiteral("13800138000"), QString(), QString()},
        RefusalCase {"box unticked", false, true, QStringLiteral("13800138000"), QStringLiteral("abc123"),
            QStringLiteral("请勾选同意后再进行登录")},
        RefusalCase {"five digit code", true, false, QStringLiteral("13800138000"), QStringLiteral("12345"),
            QStringLiteral("输入的位数小于6！")},
        RefusalCase {"five character password", true, true, QStringLiteral("13800138000"),
            QStringLiteral("abc12"), QStringLiteral("输入的位数小于6！")},
        RefusalCase {"password with a hyphen", true, true, QStringLiteral("13800138000"),
            QStringLiteral("abc-12"), QStringLiteral("请输入6-20位，字母、数字密码")},
        RefusalCase {"password with chinese", true, true, QStringLiteral("13800138000"),
            QStringLiteral("密码abcd12"), QStringLiteral("请输入6-20位，字母、数字密码")},
        RefusalCase {"password with a space", true, true, QStringLiteral("13800138000"),
            QStringLiteral("abc 123"), QStringLiteral("请输入6-20位，字母、数字密码")},
        RefusalCase {"password of 21", true, true, QStringLiteral("13800138000"),
            QString(21, QLatin1Char('a')), QStringLiteral("请输入6-20位，字母、数字密码")}),
    testkit::CaseName());

struct IdentityCase
{
    const char *name;
    int countryCode;
    QString phone;
    // The receiver the service must see: the bare number for 86, otherwise calling code, plus sign
    // and number, as in 853+66123456.
    std::string identity;
};

class LoginIdentityTest
    : public LoginPageVmTest
    , public ::testing::WithParamInterface<IdentityCase>
{
};

TEST_P(LoginIdentityTest, SendsTheNumberOrTheCallingCodePlusTheNumber)
{
    const IdentityCase &c = GetParam();
    service().ok("/oauth/validCode/send", {{"receiver", c.identity}, {"countdown", 60}});
    vm->setCountryCode(c.countryCode);
    run(vm->sendVerifyCode(c.phone));
    const Json body = service().body("/oauth/validCode/send");
    EXPECT_EQ(body, (Json {{"usage", 11}, {"receiver", c.identity}}));
}

INSTANTIATE_TEST_SUITE_P(Codes, LoginIdentityTest,
    ::testing::Values(IdentityCase {"mainland", 86, QStringLiteral("13800138000"), "13800138000"},
        IdentityCase {"macao", 853, QStringLiteral("66123456"), "853+66123456"},
        IdentityCase {"hong kong", 852, QStringLiteral("51234567"), "852+51234567"}),
    testkit::CaseName());

TEST_F(LoginPageVmTest, PasswordSignInMakesTheAccountCurrentAndClosesTheWindow)
{
    const std::string token = longToken('P');
    service().ok("/oauth/loginEasy", FakeAppService::loginData(4021, token, "墨客", "13800138000", 88));
    vm->setAgreed(true);
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("Secret_2024"));
    run(vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("Secret_2024")));

    // Stops here if no request was made, and prints the toasts, which tell why.
    ASSERT_EQ(service().count("/oauth/loginEasy"), 1u) << fails.join(u' ').toStdString();
    // Type 2 goes with a password as the credential; the code sign-in further down sends type 1
    // with a ticket.
    EXPECT_EQ(service().body("/oauth/loginEasy"),
        (Json {{"type", 2}, {"identity", "13800138000"}, {"credential", "Secret_2024"},
            {"device", "书房电脑"}}));
    // The sign-in itself is sent as a guest, without an account token in its headers.
    EXPECT_FALSE(service().requests("/oauth/loginEasy").front().hasHeader("Token"));
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(screen.waitingShown, 1);
    // Shown once and hidden once, so the waiting display is not left on the screen after success.
    EXPECT_EQ(screen.waitingHidden, 1);
    EXPECT_EQ(Master::uid(), 4021);
    EXPECT_EQ(Master::token(), QString::fromStdString(token));
    EXPECT_EQ(Master::name(), QStringLiteral("墨客"));
    EXPECT_EQ(Master::ling(), 88);
    EXPECT_EQ(Master::loggedUid(), 4021);
    EXPECT_TRUE(fails.isEmpty()) << fails.join(u' ').toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("loginByPassword success")));
    // The client's request log ran, so the scan below reads what it wrote of the call.
    EXPECT_TRUE(log.contains(QStringLiteral("/oauth/loginEasy"))) << log.toStdString();
    EXPECT_EQ(leakedSecrets({QStringLiteral("Secret_2024"), QString::fromStdString(token)}), QStringList());
}

// The service refuses, fails or never answers: its text (or the client's) as a failure toast, the
// page as it was, still the guest.
struct FailureCase
{
    const char *name;
    // A function rather than fixed data, because the rows differ in kind: a refusal, a web page,
    // an unusable account or silence.
    std::function<void(FakeAppService &)> script;
    QString toast;
    // Set when the test must move the clock itself; the request would otherwise stay open.
    bool timesOut;
};

class LoginFailureTest
    : public LoginPageVmTest
    , public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(LoginFailureTest, ShowsTheFailureAndStaysSignedOut)
{
    const FailureCase &c = GetParam();
    c.script(service());
    vm->setAgreed(true);
    // Held as a task so that the silent case can be watched while the request is still open.
    auto signingIn = vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("Secret_2024"));
    if (c.timesOut) {
        // The clock is moved only after the request is out, so that the whole waiting time counts
        // against its limit.
        ASSERT_TRUE(waitForRequest("/oauth/loginEasy"));
        EXPECT_TRUE(vm->busy());
        // At 29 seconds nothing may be shown yet; the next second reaches the limit of 30 and
        // brings the timeout text.
        clock.advance(29000);
        EXPECT_TRUE(fails.isEmpty());
        clock.advance(1000);
    }
    waitFor(std::move(signingIn));
    EXPECT_EQ(fails, QStringList {c.toast});
    EXPECT_TRUE(screen.backs.isEmpty());
    // The waiting display has to go away on failure too, or it would cover the page the user needs
    // for another try.
    EXPECT_EQ(screen.waitingHidden, 1);
    EXPECT_FALSE(vm->busy());
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_FALSE(Master::isUserLogged());
    EXPECT_EQ(Master::loggedUid(), 0);
    EXPECT_EQ(leakedSecrets({QStringLiteral("Secret_2024")}), QStringList());
}

// A refusal shows the service's own text, even under a code like 7342. A web page gives the format
// message when it arrives as a success and the status text when it arrives with 502. A uid of 0 or
// a token of five characters comes in a successful answer, yet the client rejects it.
INSTANTIATE_TEST_SUITE_P(Answers, LoginFailureTest,
    ::testing::Values(FailureCase {"wrong password",
                          [](FakeAppService &s) { s.fail("/oauth/loginEasy", 1101, "账号或密码错误"); },
                          QStringLiteral("账号或密码错误"), false},
        FailureCase {"unknown code",
            [](FakeAppService &s) { s.fail("/oauth/loginEasy", 7342, "服务升级中"); },
            QStringLiteral("服务升级中"), false},
        FailureCase {"html page", [](FakeAppService &s) { s.html("/oauth/loginEasy"); },
            QStringLiteral("响应数据格式错误"), false},
        FailureCase {"html error page", [](FakeAppService &s) { s.html("/oauth/loginEasy", 502); },
            QStringLiteral("Bad Gateway"), false},
        FailureCase {"no account in the answer",
            [](FakeAppService &s) {
                s.ok("/oauth/loginEasy", FakeAppService::loginData(0, std::string(64, 'Z'), "无"));
            },
            QStringLiteral("登录信息无效，请重试"), false},
        FailureCase {"short token in the answer",
            [](FakeAppService &s) { s.ok("/oauth/loginEasy", FakeAppService::loginData(5, "short", "短")); },
            QStringLiteral("登录信息无效，请重试"), false},
        FailureCase {"never answers", [](FakeAppService &s) { s.never("/oauth/loginEasy"); },
            QStringLiteral("响应超时，请检查您的网络设置"), true}),
    testkit::CaseName());

TEST_F(LoginPageVmTest, ASecondTapWhileSigningInSendsNothing)
{
    service().ok("/oauth/loginEasy", FakeAppService::loginData(77, longToken('T'), "快手"), 300);
    vm->setAgreed(true);
    auto first = vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("Secret_2024"));
    auto second = vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("Secret_2024"));
    // The second task is awaited first: it ends on its own, without a request and without a toast.
    waitFor(std::move(second));
    waitFor(std::move(first));
    EXPECT_EQ(service().count("/oauth/loginEasy"), 1u);
    // One value in the list means that the second tap did not close the window a second time.
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 77);
}

TEST_F(LoginPageVmTest, CodeButtonCountsDownFromTheAnswerAndRefusesWhileCounting)
{
    run(vm->sendVerifyCode(QString()));
    EXPECT_EQ(fails, QStringList {QStringLiteral("内容不能为空！")});
    EXPECT_TRUE(service().requests().empty());

    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 3}});
    run(vm->sendVerifyCode(QStringLiteral("13800138000")));
    EXPECT_TRUE(vm->codeSent());
    EXPECT_TRUE(vm->counting());
    EXPECT_EQ(vm->sendButtonText(), QStringLiteral("3s"));
    run(vm->sendVerifyCode(QStringLiteral("13800138000")));
    EXPECT_EQ(service().count("/oauth/validCode/send"), 1u) << "a press while counting sends nothing";

    QStringList shown;
    // From 3 the four ticks give 2s, 1s, 0s and then the text. The 0s still belongs to the
    // countdown, so one tick more than the answer's number is needed.
    for (int second = 0; second < 4; ++second) {
        clock.advance(1000);
        shown << vm->sendButtonText();
    }
    EXPECT_EQ(shown,
        (QStringList {
            QStringLiteral("2s"), QStringLiteral("1s"), QStringLiteral("0s"), QStringLiteral("验证码")}));
    EXPECT_FALSE(vm->counting());
    // Stays true after the countdown has ended, unlike counting: a code was sent, and the button
    // is merely free again.
    EXPECT_TRUE(vm->codeSent());
    run(vm->sendVerifyCode(QStringLiteral("13800138000")));
    EXPECT_EQ(service().count("/oauth/validCode/send"), 2u);
}

TEST_F(LoginPageVmTest, AFailedSendLeavesTheButtonAsItWas)
{
    service().fail("/oauth/validCode/send", 1201, "发送过于频繁，请稍后再试");
    run(vm->sendVerifyCode(QStringLiteral("13800138000")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("发送过于频繁，请稍后再试")});
    EXPECT_FALSE(vm->counting());
    // Only a successful answer marks a code as sent; the refused attempt leaves no trace but the
    // toast.
    EXPECT_FALSE(vm->codeSent());
    EXPECT_EQ(vm->sendButtonText(), QStringLiteral("验证码"));
}

TEST_F(LoginPageVmTest, DisposingStopsTheCountdown)
{
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    run(vm->sendVerifyCode(QStringLiteral("13800138000")));
    ASSERT_TRUE(vm->counting());
    vm->dispose();
    EXPECT_FALSE(vm->counting());
    clock.advance(5000);
    // No tick ran before the dispose, so 60 is the value from the answer, unchanged by the five
    // seconds after it.
    EXPECT_EQ(vm->countdown(), 60);
}

TEST_F(LoginPageVmTest, CodeSignInOfAKnownNumberSignsInWithTheTicket)
{
    // A flag of 0 marks a known number. The check is scripted without any send, as this page
    // leaves it to the service to judge a code it was never asked to send.
    service().ok("/oauth/validCode/check", {{"ticket", "TICKET-7d1c"}, {"flag", 0}});
    service().ok("/oauth/loginEasy", FakeAppService::loginData(901, longToken('C'), "旧号"));
    vm->setAgreed(true);
    vm->togglePasswordMode();
    run(vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("246810")));
    EXPECT_EQ(service().body("/oauth/validCode/check"),
        (Json {{"usage", 11}, {"receiver", "13800138000"}, {"code", "246810"}}));
    // The credential is the ticket from the check, not the code the user typed.
    EXPECT_EQ(service().body("/oauth/loginEasy"),
        (Json {{"type", 1}, {"identity", "13800138000"}, {"credential", "TICKET-7d1c"},
            {"device", "书房电脑"}}));
    EXPECT_EQ(nested->currentName(), QStringLiteral("/")) << "a known number needs no password";
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 901);
    EXPECT_EQ(leakedSecrets({QStringLiteral("246810"), QStringLiteral("TICKET-7d1c"),
                  QString::fromStdString(longToken('C'))}),
        QStringList());
}

TEST_F(LoginPageVmTest, ANewNumberAsksForAPasswordAndLeavingItStaysSignedOut)
{
    service().ok("/oauth/validCode/check", {{"ticket", "TICKET-new"}, {"flag", 1}});
    service().ok("/oauth/loginEasy", FakeAppService::loginData(902, longToken('N'), "新号"));
    vm->setAgreed(true);
    vm->togglePasswordMode();
    // Held because the sign-in now waits for the password page that it opens over the home page.
    auto signingIn = vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("135790"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/register"); }));
    // An empty string counts as leaving the page: the ticket is dropped and no sign-in request
    // goes out.
    nested->pop(QString());
    waitFor(std::move(signingIn));
    EXPECT_EQ(service().count("/oauth/loginEasy"), 0u);
    EXPECT_TRUE(screen.backs.isEmpty());
    EXPECT_EQ(Master::uid(), 0);
    // Must be false again, or the second attempt below would be ignored like a second tap.
    EXPECT_FALSE(vm->busy());

    auto again = vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("135790"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/register"); }));
    nested->pop(QStringLiteral("New_pass1"));
    waitFor(std::move(again));
    // Compared with a known number, the body gains a password field beside the ticket.
    EXPECT_EQ(service().body("/oauth/loginEasy"),
        (Json {{"type", 1}, {"identity", "13800138000"}, {"credential", "TICKET-new"},
            {"password", "New_pass1"}, {"device", "书房电脑"}}));
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 902);
    EXPECT_EQ(
        leakedSecrets({QStringLiteral("New_pass1"), QStringLiteral("TICKET-new"), QStringLiteral("135790")}),
        QStringList());
}

TEST_F(LoginPageVmTest, AWrongCodeIsShownAndNothingIsSignedIn)
{
    service().fail("/oauth/validCode/check", 1203, "验证码错误");
    vm->setAgreed(true);
    vm->togglePasswordMode();
    // The six zeros pass the page's length check, so the refusal comes from the service.
    run(vm->checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("000000")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("验证码错误")});
    EXPECT_EQ(service().count("/oauth/loginEasy"), 0u);
    EXPECT_EQ(Master::uid(), 0);
}

// The external accounts through the test's sign-in windows and the providers' fake.
class ThirdLoginVmTest : public LoginPageVmTest
{
protected:
    void SetUp() override
    {
        // The base makes the view model, which the last line of this method needs.
        LoginPageVmTest::SetUp();
        // Set after the page has started. The settings are therefore read when a login begins,
        // which also lets a test clear a field later.
        openEnv.settings = provider.config();
        vm->setAgreed(true);
    }

    // The provider redirects the newest window to the callback with its state.
    void answerWindow(const QString &path)
    {
        FakeLoginWindow *window = openEnv.last();
        // An ASSERT leaves only this helper; the calling test goes on. The callers wait for a
        // window first.
        ASSERT_NE(window, nullptr);
        // The login puts a state into the address it loads, and the callback has to return the
        // same one to be matched with this attempt.
        const QString state = QUrlQuery(window->loaded.value(0)).queryItemValue(QStringLiteral("state"));
        window->request(QUrl(QStringLiteral("https://app.corvane.test") + path
            + QStringLiteral("?code=QQCODE31&state=") + state));
    }

    FakeOpenProvider provider;
};

TEST_F(ThirdLoginVmTest, AnUntickedBoxIsAnInformationToast)
{
    vm->setAgreed(false);
    run(vm->thirdLogin(OpenPlatform::qq));
    // An information toast here, while the password and code sign-in shows the same text as a
    // failure.
    EXPECT_EQ(infos, QStringList {QStringLiteral("请勾选同意后再进行登录")});
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_TRUE(openEnv.windows.isEmpty());
}

TEST_F(ThirdLoginVmTest, ABoundIdentitySignsInWithTheProvidersType)
{
    provider.qqUser("OPENID-Q", "UNION-QQ-77aa", "山中客", "https://q.test/a.png", "男");
    service().ok("/oauth/login", FakeAppService::loginData(3301, longToken('Q'), "山中客"));
    auto signingIn = vm->thirdLogin(OpenPlatform::qq);
    // The window opens some time after the call, so the test waits for it before answering.
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    answerWindow(QStringLiteral("/cb/qq"));
    waitFor(std::move(signingIn));
    // The identity is the union id, not the open id. The provider types here are 5, 6 and 7 for
    // qq, wx and wb, which differ from those the binding request uses.
    EXPECT_EQ(service().body("/oauth/login"),
        (Json {{"type", 5}, {"identity", "UNION-QQ-77aa"}, {"credential", ""}, {"device", "书房电脑"}}));
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 3301);
    EXPECT_TRUE(logText().contains(QStringLiteral("thirdLogin success， type = OpenPlatform.qq")));
    // Besides the identities and the new token, the scan looks for the callback's code, the
    // provider's access token and the client secret.
    EXPECT_EQ(leakedSecrets({QStringLiteral("UNION-QQ-77aa"), QStringLiteral("OPENID-Q"),
                  QStringLiteral("QQCODE31"), QString::fromStdString(FakeOpenProvider::qqAccessToken),
                  provider.config().qqClientSecret, QString::fromStdString(longToken('Q'))}),
        QStringList());
}

TEST_F(ThirdLoginVmTest, AnUnboundIdentityOpensTheBindPageAndLeavingItStaysSignedOut)
{
    provider.wbUser(5012345678LL, "5012345678", "微博作者", "https://tvax.test/hd.jpg", "m");
    // With code 1102 the refusal means an identity without an account, which leads to the binding
    // page instead of a toast.
    service().fail("/oauth/login", 1102, "账号未绑定");
    auto signingIn = vm->thirdLogin(OpenPlatform::wb);
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    answerWindow(QStringLiteral("/cb/wb"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/bind_account"); }));
    EXPECT_TRUE(fails.isEmpty()) << "1102 is no failure: " << fails.join(u' ').toStdString();
    const auto data = nested->currentArguments().value<ThirdRegisterData>();
    EXPECT_EQ(data.platform, OpenPlatform::wb);
    EXPECT_EQ(data.openId, QStringLiteral("5012345678"));
    EXPECT_EQ(data.name, QStringLiteral("微博作者"));
    EXPECT_EQ(data.avatar, QStringLiteral("https://tvax.test/hd.jpg"));
    // The provider's m has become 1.
    EXPECT_EQ(data.gender, 1);
    // Neither exists at this point: the binding page obtains the ticket and, for a new number, the
    // password.
    EXPECT_FALSE(data.password);
    EXPECT_FALSE(data.ticket);
    EXPECT_EQ(service().body("/oauth/login")["type"], 7);
    // False means the page was left without binding, so the window stays open and nobody is signed
    // in.
    nested->pop(false);
    waitFor(std::move(signingIn));
    EXPECT_TRUE(screen.backs.isEmpty());
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(Master::uid(), 0);
}

TEST_F(ThirdLoginVmTest, ABoundAccountFromTheBindPageIsWelcomedAndClosesTheWindow)
{
    provider.wxUser("OPENID-W", "UNION-WX-1", "微信作者", "https://wx.test/h.png", 2);
    service().fail("/oauth/login", 1102, "账号未绑定");
    auto signingIn = vm->thirdLogin(OpenPlatform::wx);
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    answerWindow(QStringLiteral("/cb/wx"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/bind_account"); }));
    EXPECT_EQ(service().body("/oauth/login")["type"], 6);
    // The test answers in place of the binding page: true reports a finished binding, which brings
    // the welcome and closes the window.
    nested->pop(true);
    waitFor(std::move(signingIn));
    EXPECT_EQ(infos, QStringList {QStringLiteral("绑定成功，欢迎使用墨岚")});
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
}

TEST_F(ThirdLoginVmTest, ClosingTheWindowShowsTheCancelTextAndAnotherFailureItsText)
{
    auto cancelled = vm->thirdLogin(OpenPlatform::qq);
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    // Closing the window is reported with a text that names the provider.
    openEnv.last()->userClose();
    waitFor(std::move(cancelled));
    EXPECT_EQ(fails, QStringList {QStringLiteral("取消QQ登录")});

    // Cleared so that the second half is judged by its own toast.
    fails.clear();
    provider.qqUser("O", "U", "名", "https://q.test/a.png", "男");
    // An ordinary refusal such as 1101 shows the service's text and opens no binding page, unlike
    // 1102.
    service().fail("/oauth/login", 1101, "账号已冻结");
    auto refused = vm->thirdLogin(OpenPlatform::qq);
    // The list still holds the closed first window, so the size of 2 tells that the new one is
    // there to be answered.
    ASSERT_TRUE(waitUntil([&] { return openEnv.windows.size() == 2 && openEnv.last(); }));
    answerWindow(QStringLiteral("/cb/qq"));
    waitFor(std::move(refused));
    EXPECT_EQ(fails, QStringList {QStringLiteral("账号已冻结")});
    EXPECT_EQ(nested->currentName(), QStringLiteral("/"));
    EXPECT_EQ(Master::uid(), 0);
}

TEST_F(ThirdLoginVmTest, ASecondAttemptEndsTheFirstSilently)
{
    auto first = vm->thirdLogin(OpenPlatform::qq);
    ASSERT_TRUE(waitUntil([&] { return openEnv.windows.size() == 1; }));
    auto second = vm->thirdLogin(OpenPlatform::wx);
    ASSERT_TRUE(waitUntil([&] { return openEnv.windows.size() == 2; }));
    // The first attempt ends although nobody closed its window: starting the second one ended it,
    // and it leaves no toast.
    waitFor(std::move(first));
    EXPECT_TRUE(fails.isEmpty()) << fails.join(u' ').toStdString();
    openEnv.last()->userClose();
    waitFor(std::move(second));
    // The only toast comes from closing the second window, so it names the second provider.
    EXPECT_EQ(fails, QStringList {QStringLiteral("取消微信登录")});
}

TEST_F(ThirdLoginVmTest, AnUnconfiguredProviderSaysSo)
{
    // With an empty client id the login stops before a window is opened.
    openEnv.settings.qqClientId.clear();
    run(vm->thirdLogin(OpenPlatform::qq));
    EXPECT_EQ(fails, QStringList {QStringLiteral("QQ登录未配置")});
    EXPECT_TRUE(openEnv.windows.isEmpty());
}

TEST_F(ThirdLoginVmTest, WithoutTheWebViewRuntimeNoWindowOpens)
{
    openEnv.available = false;
    run(vm->thirdLogin(OpenPlatform::qq));
    EXPECT_TRUE(openEnv.windows.isEmpty());
    // The call returns with no failure toast and leaves the page as it was.
    EXPECT_TRUE(fails.isEmpty());
}

} // namespace
