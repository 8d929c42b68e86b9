/*
 * Runs one long scenario over six pages that send a code, then two tests in which a send and a
 * check overlap. A table row holds closures that call the page's own methods, so the scenario
 * itself needs just the shared base class. Its sections build on each other: one view model, one
 * service log and one manual clock run through them all, so request counts add up and the second
 * code sent is the one that later checks must use. The sections therefore cannot be reordered or
 * removed without changing the expected numbers after them.
 */
#include "desktop/page/home/login/vm/bind_account_page_vm.h"
#include "desktop/page/home/login/vm/code_flow_vm.h"
#include "desktop/page/home/login/vm/forget_password_view_vm.h"
#include "desktop/page/home/login/vm/login_page_vm.h"
#include "desktop/page/home/login/vm/modify_pass_word_page_vm.h"
#include "desktop/page/home/login/vm/modify_phone_page_vm.h"
#include "desktop/page/home/login/vm/verify_phone_page_vm.h"
#include "login_fixture.h"
#include "testkit/case_name.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// One page that sends a code: how the test drives it through the page's own calls, what it sends,
// the texts it shows and what follows a passed check.
struct CodePageCase
{
    const char *name;
    // Builds the page on the given clock and returns it as the base class, which is all the
    // scenario handles.
    std::function<std::unique_ptr<CodeFlowVm>(ManualScheduler &)> make;
    // Put on the screen before the page starts. Only the binding row fills it, with the identity
    // to bind.
    QVariant pageData;
    // The verify codes go to the signed-in account's own phone.
    bool signedIn;
    // The fields as typed (the button's active look follows them).
    std::function<void(CodeFlowVm &, const QString &phone, const QString &code)> type;
    // Starts the page's send and returns its task. Pages that use the account's own phone ignore
    // the number.
    std::function<QCoro::Task<>(CodeFlowVm &, QString phone)> send;
    // Starts the page's check and returns its task, which may stay open until a page it opened is
    // popped.
    std::function<QCoro::Task<>(CodeFlowVm &, QString phone, QString code)> check;

    std::string sendPath;
    std::string checkPath;
    // Expected in the send and the check body alike. Sign-in and password change both have 11, but
    // under different paths.
    int usage;
    // Verify codes are checked with the send answer's handle, valid codes with the receiver.
    bool verifyCode;

    // The page's refusals are information toasts.
    bool infoToasts;
    // The refusal of an empty number; empty: the page takes no number.
    QString emptyPhone;
    // The refusal of a check before any code was sent; empty: the check goes to the service.
    QString notSent;
    // Whether the scenario expects the page itself to refuse a five-character code; when false
    // that section is skipped.
    bool checksLength;
    // The toasts of a code the service refuses.
    QStringList wrongCode;

    // The answers of the page's requests after a passed check.
    std::function<void(FakeAppService &)> afterPass;
    // What a passed check leads to: a page of the sign-in window opened with the ticket, or a request.
    QString route;
    // The request counted once after a passed check; empty on the rows that open a route instead.
    std::string finalPath;
    // The values the screen is closed with: true once for sign-in and binding, nothing on the
    // other rows.
    QList<QVariant> backs;
    // Whether the countdown still runs after a pass. It has stopped on the forgotten password and
    // old phone rows.
    bool countingAfterPass;
};

// GoogleTest finds this overload through the namespace of the type and prints the row's name
// instead of its raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const CodePageCase &c, std::ostream *out)
{
    *out << c.name;
}

// The code pages over the fake app service, their countdowns on a manual clock, the sign-in window
// open over the home page.
class CodeFlowTest
    : public LoginFixture
    , public ::testing::WithParamInterface<CodePageCase>
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // The root stack is separate from the nested navigator on which the scenario looks for the
        // pages opened by a check.
        root = std::make_unique<RouteNavigator>();
        root->push(QStringLiteral("/"));
        root->push(QStringLiteral("/login"));
        Routes::setRoot(root.get());
    }

    void TearDown() override
    {
        // The page is disposed and destroyed while the routes it may use are still registered.
        if (vm)
            vm->dispose();
        vm.reset();
        // Routes was given a raw pointer, so it is cleared before the navigator it points to is
        // destroyed.
        Routes::setRoot(nullptr);
        root.reset();
        LoginFixture::TearDown();
    }

    void signIn()
    {
        AccountPo user;
        user.uid = 61;
        user.token = QString::fromStdString(longToken('F'));
        user.sToken = QStringLiteral("short-token-61");
        user.phone = QStringLiteral("138****0000");
        waitFor(Master::login(user));
        // Drops whatever the login may have sent, because the scenario expects an empty request
        // list and counts from zero.
        service().reset();
    }

    void open(const CodePageCase &c)
    {
        // Signing in comes before the page is made, so the page starts with the account already
        // current.
        if (c.signedIn)
            signIn();
        screen.data = c.pageData;
        vm = c.make(clock);
        start(*vm, screen);
    }

    // Returns the list itself, not a copy, so the caller can compare and then clear it. It serves
    // the page's own refusals; those of the service are looked up in fails for every row.
    QStringList &refusals(const CodePageCase &c) { return c.infoToasts ? infos : fails; }

    // The send answer of the page's family.
    static Json sentAnswer(const CodePageCase &c, int countdown, const std::string &unique)
    {
        // A verify code is identified by its handle, a valid code by its receiver. The flag of 0
        // in the second form keeps the binding page from asking for a password.
        if (c.verifyCode)
            return Json {{"unique", unique}, {"receiver", "138****0000"}, {"countdown", countdown}};
        return Json {{"receiver", "852+51234567"}, {"countdown", countdown}, {"flag", 0}};
    }

    static Json sentBody(const CodePageCase &c)
    {
        // Without a receiver: the code goes to the signed-in account's own phone, so the request
        // has no number to name.
        if (c.verifyCode)
            return Json {{"usage", c.usage}};
        return Json {{"usage", c.usage}, {"receiver", "852+51234567"}};
    }

    static Json checkedBody(const CodePageCase &c, const std::string &unique, const std::string &code)
    {
        // The handle matters for verify codes only; for valid codes the argument goes unused and
        // the receiver takes its place.
        if (c.verifyCode)
            return Json {{"usage", c.usage}, {"unique", unique}, {"code", code}};
        return Json {{"usage", c.usage}, {"receiver", "852+51234567"}, {"code", code}};
    }

    // Declared ahead of the view model, so the clock, the screen and the root stack are destroyed
    // after it.
    ManualScheduler clock;
    ScreenHost screen;
    std::unique_ptr<RouteNavigator> root;
    std::unique_ptr<CodeFlowVm> vm;
};

TEST_P(CodeFlowTest, SendsCountsDownAndChecksWithThePagesOwnCodeAndTexts)
{
    const CodePageCase &c = GetParam();
    open(c);
    const QString phone = QStringLiteral("51234567");
    // With 852 the number 51234567 must reach the service as 852+51234567. Rows without a number
    // expect no receiver at all.
    vm->setCountryCode(852);
    EXPECT_EQ(vm->sendButtonText(), QStringLiteral("验证码"));
    // The resting value is 60 even though nothing is counting, which is why the button is checked
    // by its text as well.
    EXPECT_EQ(vm->countdown(), 60);

    if (!c.emptyPhone.isEmpty()) {
        SCOPED_TRACE("an empty number");
        waitFor(c.send(*vm, QString()));
        EXPECT_EQ(refusals(c), QStringList {c.emptyPhone});
        EXPECT_TRUE(service().requests().empty());
        refusals(c).clear();
    }

    // The fields are reported before each check, since a page may ignore a check while its fields
    // are incomplete.
    c.type(*vm, phone, QStringLiteral("123456"));
    if (!c.notSent.isEmpty()) {
        SCOPED_TRACE("a check before any code");
        waitFor(c.check(*vm, phone, QStringLiteral("123456")));
        EXPECT_EQ(fails, QStringList {c.notSent});
        EXPECT_TRUE(service().requests().empty());
        fails.clear();
    }

    {
        SCOPED_TRACE("the service refuses the send");
        // This refused send is request number 1 on the path, and the later counts of 2 and 3
        // include it.
        service().fail(c.sendPath, 1201, "发送过于频繁，请稍后再试");
        waitFor(c.send(*vm, phone));
        EXPECT_EQ(fails, QStringList {QStringLiteral("发送过于频繁，请稍后再试")});
        EXPECT_FALSE(vm->counting());
        EXPECT_EQ(vm->sendButtonText(), QStringLiteral("验证码"));
        fails.clear();
    }

    {
        SCOPED_TRACE("a sent code starts the countdown from the answer");
        // A countdown of 2 differs from the resting 60, so the label proves that the answer's
        // value is used.
        service().ok(c.sendPath, sentAnswer(c, 2, "U-1"));
        waitFor(c.send(*vm, phone));
        EXPECT_EQ(service().body(c.sendPath), sentBody(c));
        EXPECT_TRUE(vm->counting());
        EXPECT_EQ(vm->sendButtonText(), QStringLiteral("2s"));
        waitFor(c.send(*vm, phone));
        EXPECT_EQ(service().count(c.sendPath), 2u) << "a press while counting sends nothing";
    }

    {
        SCOPED_TRACE("the countdown reaches 0 and frees the button");
        QStringList shown;
        // Starting from 2, the ticks give 1s and 0s, and the third one ends the countdown and
        // brings the text back.
        for (int second = 0; second < 3; ++second) {
            clock.advance(1000);
            shown << vm->sendButtonText();
        }
        EXPECT_EQ(
            shown, (QStringList {QStringLiteral("1s"), QStringLiteral("0s"), QStringLiteral("验证码")}));
        EXPECT_FALSE(vm->counting());
        // The new handle U-2 replaces U-1, and the checks below must carry it. The 60 seconds keep
        // the countdown running through the remaining sections, where the clock stands still.
        service().ok(c.sendPath, sentAnswer(c, 60, "U-2"));
        waitFor(c.send(*vm, phone));
        EXPECT_EQ(service().count(c.sendPath), 3u);
        EXPECT_EQ(vm->sendButtonText(), QStringLiteral("60s"));
    }
    // Each section above cleared the toasts it expected, so anything left here is one that nobody
    // asked for.
    EXPECT_TRUE(fails.isEmpty() && infos.isEmpty()) << fails.join(u' ').toStdString();

    if (c.checksLength) {
        SCOPED_TRACE("a short code");
        c.type(*vm, phone, QStringLiteral("12345"));
        waitFor(c.check(*vm, phone, QStringLiteral("12345")));
        EXPECT_EQ(refusals(c), QStringList {QStringLiteral("输入的位数小于6！")});
        EXPECT_EQ(service().count(c.checkPath), 0u);
        refusals(c).clear();
    }

    {
        SCOPED_TRACE("the service refuses the code");
        service().fail(c.checkPath, 1203, "验证码错误");
        // Reported again so that the page's fields match the code passed to the check.
        c.type(*vm, phone, QStringLiteral("000000"));
        waitFor(c.check(*vm, phone, QStringLiteral("000000")));
        EXPECT_EQ(service().body(c.checkPath), checkedBody(c, "U-2", "000000"));
        // Rows with a verify code expect two toasts in order, the service's text and then the
        // page's own; the others expect one.
        EXPECT_EQ(fails, c.wrongCode);
        EXPECT_TRUE(infos.isEmpty());
        EXPECT_TRUE(vm->counting()) << "the countdown goes on";
        EXPECT_TRUE(screen.backs.isEmpty());
        EXPECT_EQ(nested->currentName(), QStringLiteral("/"));
        fails.clear();
    }

    {
        SCOPED_TRACE("the code passes");
        service().ok(c.checkPath, {{"ticket", "TICKET-PASS"}, {"flag", 0}});
        c.afterPass(service());
        c.type(*vm, phone, QStringLiteral("654321"));
        // Held rather than awaited: where a route opens, the task ends only after that page is
        // popped, so waiting here would hang.
        auto checking = c.check(*vm, phone, QStringLiteral("654321"));
        if (!c.route.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return nested->currentName() == c.route; }));
            EXPECT_EQ(nested->currentArguments().toString(), QStringLiteral("TICKET-PASS"));
            // Looked at while the next page is still on top, and once more after the check has
            // ended.
            EXPECT_EQ(vm->counting(), c.countingAfterPass);
            // Closes the opened page with false, which lets the held check run to its end.
            nested->pop(false);
        }
        waitFor(std::move(checking));
        EXPECT_EQ(service().body(c.checkPath), checkedBody(c, "U-2", "654321"));
        if (!c.finalPath.empty()) {
            EXPECT_EQ(service().count(c.finalPath), 1u);
        }
        EXPECT_EQ(vm->counting(), c.countingAfterPass);
        EXPECT_EQ(screen.backs, c.backs);
        EXPECT_TRUE(fails.isEmpty()) << fails.join(u' ').toStdString();
    }
    EXPECT_EQ(leakedSecrets({QStringLiteral("TICKET-PASS"), QStringLiteral("654321")}), QStringList());

    // TearDown disposes the same view model again, so a second dispose has to be harmless.
    vm->dispose();
    EXPECT_FALSE(vm->counting());
    const int left = vm->countdown();
    // Five ticks would take a running countdown down by 5; the value has to stay where dispose
    // left it.
    clock.advance(5000);
    EXPECT_EQ(vm->countdown(), left) << "the countdown stops with the page";
}

// Each instance has the signature of the row's make field, and the page is converted to its base
// on return.
template<typename Page> std::unique_ptr<CodeFlowVm> makePage(ManualScheduler &clock)
{
    return std::make_unique<Page>(clock);
}

// The cast is unchecked. It holds only if the row's make built this very page, so all closures of
// a row must name one type.
template<typename Page> Page &pageOf(CodeFlowVm &vm)
{
    return static_cast<Page &>(vm);
}

// For rows that need no further answer. An empty std::function would throw when the scenario calls
// it.
void noAnswers(FakeAppService &) { }

ThirdRegisterData qqSignIn()
{
    ThirdRegisterData data;
    data.platform = OpenPlatform::qq;
    data.openId = QStringLiteral("UNION-FLOW-7");
    data.name = QStringLiteral("外号");
    return data;
}

const QStringList serviceRefusal {QStringLiteral("验证码错误")};
const QStringList verifyRefusal {QStringLiteral("验证码错误"), QStringLiteral("验证码检查失败")};

// Rows are filled by position in the order of the struct's fields. The neighbouring flags for
// verify codes and information toasts are both bool, so swapping them would still compile.
INSTANTIATE_TEST_SUITE_P(Pages, CodeFlowTest,
    ::testing::Values(
        CodePageCase {"sign in", makePage<LoginPageVm>, {}, false,
            [](CodeFlowVm &vm, const QString &phone, const QString &code) {
                pageOf<LoginPageVm>(vm).fieldsChanged(phone, code);
            },
            [](CodeFlowVm &vm, QString phone) { return pageOf<LoginPageVm>(vm).sendVerifyCode(phone); },
            [](CodeFlowVm &vm, QString phone, QString code) {
                auto &page = pageOf<LoginPageVm>(vm);
                // Without the ticked box the page would answer with its request to agree and never
                // reach the code.
                page.setAgreed(true);
                // The scenario checks several times on one page, so the mode is switched only
                // while it is still the password mode; a plain toggle would switch it back on the
                // second call.
                if (page.passwordMode())
                    page.togglePasswordMode();
                return page.checkAndLogin(phone, code);
            },
            "/oauth/validCode/send", "/oauth/validCode/check", 11, false, false,
            QStringLiteral("内容不能为空！"), QString(), true, serviceRefusal,
            [](FakeAppService &s) {
                // The token is 64 characters long because the client rejects an answer whose token
                // is too short as invalid.
                s.ok("/oauth/loginEasy", FakeAppService::loginData(7101, std::string(64, 'L'), "码客"));
            },
            QString(), "/oauth/loginEasy", {true}, true},
        CodePageCase {"forgotten password", makePage<ForgetPasswordViewVm>, {}, false,
            [](CodeFlowVm &vm, const QString &phone, const QString &code) {
                pageOf<ForgetPasswordViewVm>(vm).fieldsChanged(phone, code);
            },
            [](CodeFlowVm &vm, QString phone) {
                return pageOf<ForgetPasswordViewVm>(vm).sendValidCode(phone);
            },
            [](CodeFlowVm &vm, QString, QString code) {
                // Only the code is passed, yet the expected body still names the number, so the
                // page has to remember it.
                return pageOf<ForgetPasswordViewVm>(vm).checkCodeAndGoToSetPage(code);
            },
            "/oauth/validCode/send", "/oauth/validCode/check", 31, false, false,
            QStringLiteral("内容不能为空！"), QString(), true, serviceRefusal, noAnswers,
            QStringLiteral("/forget_set_password"), "", {}, false},
        CodePageCase {"bind account", makePage<BindAccountPageVm>, QVariant::fromValue(qqSignIn()), false,
            [](CodeFlowVm &vm, const QString &phone, const QString &code) {
                pageOf<BindAccountPageVm>(vm).fieldsChanged(phone, code);
            },
            [](CodeFlowVm &vm, QString phone) { return pageOf<BindAccountPageVm>(vm).sendValidCode(phone); },
            [](CodeFlowVm &vm, QString phone, QString code) {
                // An empty password is enough, since the send answers carry a flag of 0.
                return pageOf<BindAccountPageVm>(vm).bind(phone, code, QString());
            },
            "/oauth/validCode/send", "/oauth/validCode/check", 51, false, true,
            QStringLiteral("手机号不能为空！"), QString(), true, serviceRefusal,
            [](FakeAppService &s) {
                s.ok("/oauth/register", FakeAppService::loginData(7102, std::string(64, 'B'), "外号"));
            },
            QString(), "/oauth/register", {true}, true},
        CodePageCase {"password change", makePage<ModifyPassWordPageVm>, {}, true,
            [](CodeFlowVm &vm, const QString &, const QString &code) {
                pageOf<ModifyPassWordPageVm>(vm).codeChanged(code);
            },
            [](CodeFlowVm &vm, QString) { return pageOf<ModifyPassWordPageVm>(vm).sendVerifyCode(); },
            [](CodeFlowVm &vm, QString, QString code) {
                return pageOf<ModifyPassWordPageVm>(vm).checkVerifyCodeAndRouter(code);
            },
            "/primary/auth/verifyCode/send", "/primary/auth/verifyCode/check", 11, true, false, QString(),
            QStringLiteral("验证码检查失败"), true, verifyRefusal, noAnswers,
            QStringLiteral("/modify_password_sure"), "", {}, true},
        CodePageCase {"old phone", makePage<VerifyPhonePageVm>, {}, true,
            [](CodeFlowVm &vm, const QString &, const QString &code) {
                pageOf<VerifyPhonePageVm>(vm).codeChanged(code);
            },
            [](CodeFlowVm &vm, QString) { return pageOf<VerifyPhonePageVm>(vm).sendVerifyCode(); },
            [](CodeFlowVm &vm, QString, QString code) {
                return pageOf<VerifyPhonePageVm>(vm).checkVerifyCodeAndRouter(code);
            },
            "/primary/auth/verifyCode/send", "/primary/auth/verifyCode/check", 21, true, false, QString(),
            QStringLiteral("验证码检查失败"), false, verifyRefusal, noAnswers,
            QStringLiteral("/modify_phone"), "", {}, false},
        CodePageCase {"new phone", makePage<ModifyPhonePageVm>, {}, true,
            [](CodeFlowVm &vm, const QString &phone, const QString &code) {
                pageOf<ModifyPhonePageVm>(vm).fieldsChanged(phone, code);
            },
            [](CodeFlowVm &vm, QString phone) { return pageOf<ModifyPhonePageVm>(vm).sendValidCode(phone); },
            [](CodeFlowVm &vm, QString, QString code) {
                return pageOf<ModifyPhonePageVm>(vm).checkAndChange(code, QStringLiteral("VERIFY-FLOW"));
            },
            "/oauth/validCode/send", "/oauth/validCode/check", 41, false, false,
            QStringLiteral("内容不能为空！"), QStringLiteral("请先获取验证码！"), false, serviceRefusal,
            [](FakeAppService &s) {
                s.ok("/primary/auth/account/change");
                // Scripted beside the change so that a request for the user's data finds an
                // answer; only the change itself is counted.
                s.ok("/primary/user/info", Json::object());
            },
            QString(), "/primary/auth/account/change", {}, true}),
    testkit::CaseName());

// A page whose requests run one at a time refuses a check while its code is being sent; the sign-in
// page sends a code while a code sign-in waits for its check.
class CodeFlowOrderTest : public LoginFixture
{
protected:
    // The view models are locals of the tests and are gone before the clock and the screen.
    ManualScheduler clock;
    ScreenHost screen;
};

TEST_F(CodeFlowOrderTest, ABindingCheckWaitsForTheSend)
{
    BindAccountPageVm vm(clock);
    screen.data = QVariant::fromValue(qqSignIn());
    start(vm, screen);
    // The send stays unanswered until the clock is moved, which leaves a window for the
    // overlapping calls.
    service().never("/oauth/validCode/send");
    auto sending = vm.sendValidCode(QStringLiteral("13800138000"));
    // The overlap is real only once the send has reached the service.
    ASSERT_TRUE(waitForRequest("/oauth/validCode/send"));
    vm.fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("123456"));
    // Both this check and the second send end at once without a request, leaving the counts at 0
    // and 1.
    waitFor(vm.bind(QStringLiteral("13800138000"), QStringLiteral("123456"), QString()));
    waitFor(vm.sendValidCode(QStringLiteral("13800138000")));
    EXPECT_EQ(service().count("/oauth/validCode/check"), 0u);
    EXPECT_EQ(service().count("/oauth/validCode/send"), 1u);
    // Moves past the answer limit of 30 seconds, so the pending send fails with the timeout text
    // and no countdown starts.
    clock.advance(30000);
    waitFor(std::move(sending));
    EXPECT_EQ(fails, QStringList {QStringLiteral("响应超时，请检查您的网络设置")});
    EXPECT_FALSE(vm.counting());

    // Over: the next send goes out.
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    waitFor(vm.sendValidCode(QStringLiteral("13800138000")));
    EXPECT_EQ(service().count("/oauth/validCode/send"), 2u);
    EXPECT_TRUE(vm.counting());
    vm.dispose();
}

TEST_F(CodeFlowOrderTest, TheSignInPageSendsACodeWhileACodeSignInRuns)
{
    LoginPageVm vm(clock);
    start(vm, screen);
    vm.setAgreed(true);
    // The page starts in password mode; one toggle makes the sign-in below check a code.
    vm.togglePasswordMode();
    service().never("/oauth/validCode/check");
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    auto signingIn = vm.checkAndLogin(QStringLiteral("13800138000"), QStringLiteral("246810"));
    ASSERT_TRUE(waitForRequest("/oauth/validCode/check"));
    // The send completes while the check is still unanswered, so a running sign-in does not block
    // it.
    waitFor(vm.sendVerifyCode(QStringLiteral("13800138000")));
    EXPECT_EQ(service().count("/oauth/validCode/send"), 1u);
    EXPECT_TRUE(vm.counting());
    clock.advance(30000);
    waitFor(std::move(signingIn));
    // The one toast belongs to the check that timed out. It gave no ticket, so no sign-in request
    // followed.
    EXPECT_EQ(fails, QStringList {QStringLiteral("响应超时，请检查您的网络设置")});
    EXPECT_EQ(service().count("/oauth/loginEasy"), 0u);
    vm.dispose();
}

} // namespace
