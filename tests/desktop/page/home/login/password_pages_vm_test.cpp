/*
 * Calls the view models of the register page and the two forgotten-password pages directly, over
 * the fake app service and a screen host that records what a page closes with. A test starts a
 * model, feeds it the field texts, runs the action behind a button and reads the toasts, requests
 * and back results. The pages form a chain: the first forgotten-password model turns a checked
 * code into a ticket, hands that to the second page as route argument, and the second model spends
 * it on the new password. The register model sends nothing itself and only hands its password
 * back.
 */
#include "desktop/page/home/login/vm/forget_password_view_vm.h"
#include "desktop/page/home/login/vm/forget_set_password_page_vm.h"
#include "desktop/page/home/login/vm/register_page_vm.h"
#include "login_fixture.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

class PasswordPagesTest : public LoginFixture
{
protected:
    // backs grows by one value for each closing; gtest builds a new fixture per test, so it starts
    // empty.
    ScreenHost screen;
};

struct PasswordPageCase
{
    const char *name;
    QString password;
    bool accepted;
};

class RegisterPasswordTest
    : public PasswordPagesTest
    , public ::testing::WithParamInterface<PasswordPageCase>
{
};

// The button is enabled for refused texts too, because the rule is applied on the press: "abc12"
// enables it, then setPassWord() shows the toast and the page stays open.
TEST_P(RegisterPasswordTest, HandsBackOnlyAnAccountPassword)
{
    const PasswordPageCase &c = GetParam();
    RegisterPageVm vm;
    start(vm, screen);
    vm.passwordChanged(c.password);
    EXPECT_TRUE(vm.confirmEnabled());
    vm.setPassWord(c.password);
    if (c.accepted) {
        // The result is the password itself, not a flag, since the caller still has to sign in
        // with it.
        EXPECT_EQ(screen.backs, QList<QVariant> {c.password});
        EXPECT_TRUE(fails.isEmpty());
    } else {
        EXPECT_TRUE(screen.backs.isEmpty());
        EXPECT_EQ(fails, QStringList {QStringLiteral("请输入6-20位，字母、数字密码")});
    }
}

// The lengths sit on both edges: 5 and 21 are refused, 6 and 20 accepted. The Chinese text (9
// characters) and the full width digits (6) have a fitting length, so only the character rule can
// refuse them; a check that takes Unicode digits would let the latter through. The underscore is
// allowed, the hyphen is not.
INSTANTIATE_TEST_SUITE_P(Passwords, RegisterPasswordTest,
    ::testing::Values(PasswordPageCase {"five characters", QStringLiteral("abc12"), false},
        PasswordPageCase {"a hyphen", QStringLiteral("abc-123"), false},
        PasswordPageCase {"chinese", QStringLiteral("密码1234567"), false},
        PasswordPageCase {"full width digits", QStringLiteral("１２３４５６"), false},
        PasswordPageCase {"twenty one", QString(21, QLatin1Char('x')), false},
        PasswordPageCase {"six letters", QStringLiteral("abcdef"), true},
        PasswordPageCase {"underscore and digits", QStringLiteral("a_1_b_2"), true},
        PasswordPageCase {"twenty", QString(20, QLatin1Char('Z')), true}),
    testkit::CaseName());

TEST_F(PasswordPagesTest, RegisterButtonActsOnlyWithText)
{
    RegisterPageVm vm;
    start(vm, screen);
    EXPECT_FALSE(vm.confirmEnabled());
    EXPECT_FALSE(vm.passwordVisible());
    // An empty text is ignored without a toast, unlike a text that breaks the rule.
    vm.setPassWord(QString());
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_TRUE(screen.backs.isEmpty());
    vm.togglePasswordVisible();
    EXPECT_TRUE(vm.passwordVisible());
}

// The first forgotten-password page: its own countdown, the receiver of the send answer.
class ForgetPasswordVmTest : public PasswordPagesTest
{
protected:
    void SetUp() override
    {
        PasswordPagesTest::SetUp();
        vm = std::make_unique<ForgetPasswordViewVm>(clock);
        start(*vm, screen);
    }
    void TearDown() override
    {
        // The model is disposed while it still exists and dropped before the base fixture is taken
        // down.
        vm->dispose();
        vm.reset();
        PasswordPagesTest::TearDown();
    }

    // The countdown runs on this clock, so it moves only when a test advances it. Declared before
    // vm, it also outlives the model.
    ManualScheduler clock;
    std::unique_ptr<ForgetPasswordViewVm> vm;
};

TEST_F(ForgetPasswordVmTest, ACheckBeforeASendOrAfterTheCountdownIsRefused)
{
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("123456"));
    ASSERT_TRUE(vm->verifyEnabled());
    // Filled fields are enough to enable the button, so the check itself has to refuse when no
    // code was sent.
    waitFor(vm->checkCodeAndGoToSetPage(QStringLiteral("123456")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("请先获取验证码")});

    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 2}});
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    EXPECT_EQ(service().body("/oauth/validCode/send"), (Json {{"usage", 31}, {"receiver", "13800138000"}}));
    EXPECT_EQ(vm->sendButtonText(), QStringLiteral("2s"));
    // The answer set a countdown of 2 seconds; 3000 ms take it past its end, and the check is
    // refused as if nothing had been sent.
    clock.advance(3000);
    EXPECT_FALSE(vm->counting());
    fails.clear();
    waitFor(vm->checkCodeAndGoToSetPage(QStringLiteral("123456")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("请先获取验证码")});
    // Both refusals happen before a request is made.
    EXPECT_EQ(service().count("/oauth/validCode/check"), 0u);
}

TEST_F(ForgetPasswordVmTest, TheCheckSendsTheReceiverOfTheAnswerAndOpensTheSecondPage)
{
    waitFor(vm->sendValidCode(QString()));
    EXPECT_EQ(fails, QStringList {QStringLiteral("内容不能为空！")});
    fails.clear();

    // A chosen country code is put before the number: 852 and "51234567" go out as "852+51234567".
    // Without that choice the number is sent bare, as in the test above.
    vm->setCountryCode(852);
    service().ok("/oauth/validCode/send", {{"receiver", "852+51234567"}, {"countdown", 60}});
    service().ok("/oauth/validCode/check", {{"ticket", "FORGET-TICKET-9"}});
    waitFor(vm->sendValidCode(QStringLiteral("51234567")));
    EXPECT_EQ(vm->receiver(), QStringLiteral("852+51234567"));
    EXPECT_EQ(service().body("/oauth/validCode/send")["receiver"], "852+51234567");

    // The number edited after sending changes nothing.
    vm->fieldsChanged(QStringLiteral("59999999"), QStringLiteral("12345"));
    waitFor(vm->checkCodeAndGoToSetPage(QStringLiteral("12345")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("输入的位数小于6！")});
    fails.clear();

    // The coroutine is kept, not waited for: it finishes only after the second page closes, so the
    // test must first find that page, pop it and then wait.
    auto checking = vm->checkCodeAndGoToSetPage(QStringLiteral("654321"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/forget_set_password"); }));
    EXPECT_EQ(service().body("/oauth/validCode/check"),
        (Json {{"usage", 31}, {"receiver", "852+51234567"}, {"code", "654321"}}));
    EXPECT_EQ(nested->currentArguments().toString(), QStringLiteral("FORGET-TICKET-9"));
    EXPECT_FALSE(vm->counting()) << "a passed check stops the countdown";
    // Stands in for the second page, which closes with true once the password is changed.
    nested->pop(true);
    waitFor(std::move(checking));
    EXPECT_EQ(screen.backs.size(), 1) << "a changed password goes back to the sign-in page";
    EXPECT_EQ(leakedSecrets({QStringLiteral("FORGET-TICKET-9"), QStringLiteral("654321")}), QStringList());
}

TEST_F(ForgetPasswordVmTest, LeavingTheSecondPageKeepsTheFirst)
{
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    service().ok("/oauth/validCode/check", {{"ticket", "T"}});
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("111111"));
    auto checking = vm->checkCodeAndGoToSetPage(QStringLiteral("111111"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/forget_set_password"); }));
    // With false the first model must not go back itself, so the author can stay on its page.
    nested->pop(false);
    waitFor(std::move(checking));
    EXPECT_TRUE(screen.backs.isEmpty());
}

TEST_F(ForgetPasswordVmTest, AWrongCodeIsShownAndTheCountdownGoesOn)
{
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    service().fail("/oauth/validCode/check", 1203, "验证码已过期");
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("222222"));
    waitFor(vm->checkCodeAndGoToSetPage(QStringLiteral("222222")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("验证码已过期")});
    // The running countdown matters: after it ends a check is refused, so while it runs another
    // code can be tried without a new send.
    EXPECT_TRUE(vm->counting());
    EXPECT_EQ(nested->currentName(), QStringLiteral("/"));
}

// There is no accepted flag, because each case here is refused and differs only in the toast.
struct ResetCase
{
    const char *name;
    QString password;
    QString repeat;
    QString toast;
};

class ForgetSetPasswordTest
    : public PasswordPagesTest
    , public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P(ForgetSetPasswordTest, RefusesBeforeSending)
{
    const ResetCase &c = GetParam();
    ForgetSetPasswordPageVm vm;
    start(vm, screen);
    vm.fieldsChanged(c.password, c.repeat);
    waitFor(vm.modifyPassword(c.password, c.repeat, QStringLiteral("TICKET")));
    EXPECT_EQ(fails, QStringList {c.toast});
    // No request at all means the ticket is not spent on a bad input.
    EXPECT_TRUE(service().requests().empty());
    EXPECT_TRUE(screen.backs.isEmpty());
}

// The empty repeat gets the format toast although "abc123" is valid, which shows that both texts
// are checked for format before they are compared. Only two valid, different texts reach the
// mismatch toast.
INSTANTIATE_TEST_SUITE_P(Inputs, ForgetSetPasswordTest,
    ::testing::Values(ResetCase {"equal five characters", QStringLiteral("abc12"), QStringLiteral("abc12"),
                          QStringLiteral("请输入6-20位，字母、数字")},
        ResetCase {
            "repeat empty", QStringLiteral("abc123"), QString(), QStringLiteral("请输入6-20位，字母、数字")},
        ResetCase {"special character", QStringLiteral("abc@123"), QStringLiteral("abc@123"),
            QStringLiteral("请输入6-20位，字母、数字")},
        ResetCase {"different valid ones", QStringLiteral("abc123"), QStringLiteral("abc124"),
            QStringLiteral("两次密码不一致")}),
    testkit::CaseName());

TEST_F(PasswordPagesTest, ANewPasswordIsSentWithTheTicketAndTold)
{
    service().ok("/oauth/forget");
    ForgetSetPasswordPageVm vm;
    start(vm, screen);
    vm.fieldsChanged(QStringLiteral("Brand_new1"), QStringLiteral("Brand_new1"));
    waitFor(vm.modifyPassword(
        QStringLiteral("Brand_new1"), QStringLiteral("Brand_new1"), QStringLiteral("TICKET-F")));
    EXPECT_EQ(service().body("/oauth/forget"),
        (Json {{"type", 1}, {"password", "Brand_new1"}, {"ticket", "TICKET-F"}}));
    EXPECT_EQ(infos, QStringList {QStringLiteral("修改成功")});
    // This true is what the first page waits for to close as well.
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 0) << "these pages sign nobody in";
    EXPECT_EQ(leakedSecrets({QStringLiteral("Brand_new1"), QStringLiteral("TICKET-F")}), QStringList());
}

// A refusal by the service shows its own message, and without a back result the first page is not
// told of a change.
TEST_F(PasswordPagesTest, AnExpiredTicketIsShownAndThePageStays)
{
    service().fail("/oauth/forget", 1204, "凭证已失效，请重新验证");
    ForgetSetPasswordPageVm vm;
    start(vm, screen);
    vm.fieldsChanged(QStringLiteral("Brand_new1"), QStringLiteral("Brand_new1"));
    waitFor(
        vm.modifyPassword(QStringLiteral("Brand_new1"), QStringLiteral("Brand_new1"), QStringLiteral("OLD")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("凭证已失效，请重新验证")});
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(screen.backs.isEmpty());
}

} // namespace
