#include "desktop/page/home/login/vm/modify_pass_word_page_vm.h"
#include "desktop/page/home/login/vm/modify_pass_word_sure_page_vm.h"
#include "desktop/page/home/login/vm/modify_phone_page_vm.h"
#include "desktop/page/home/login/vm/verify_password_page_vm.h"
#include "desktop/page/home/login/vm/verify_phone_page_vm.h"
#include "desktop/page/home/user/vm/account_bind_page_vm.h"
#include "desktop/page/home/user/vm/gesture_routes.h"
#include "module/helper/gesture_lock.h"
#include "testkit/case_name.h"
#include "testkit/open/fake_open_provider.h"
#include "user_fixture.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The account-security pages' view models for a signed-in account, against the fake app service.
class AccountSecurityTest : public UserFixture
{
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        AccountPo user;
        user.uid = 31;
        user.token = QString::fromStdString(longToken('S'));
        user.sToken = QStringLiteral("short-token-31");
        user.phone = QStringLiteral("138****0000");
        waitFor(Master::login(user));
        service().reset();
        root = std::make_unique<RouteNavigator>();
        root->push(QStringLiteral("/"));
        root->push(QStringLiteral("/login"));
        Routes::setRoot(root.get());
    }
    void TearDown() override
    {
        Routes::setRoot(nullptr);
        root.reset();
        UserFixture::TearDown();
    }

    ScreenHost screen;
    ManualScheduler clock;
    std::unique_ptr<RouteNavigator> root;
};

TEST_F(AccountSecurityTest, ThePasswordCodeIsSentOnceAndCheckedOnlyWhenItCanPass)
{
    ModifyPassWordPageVm vm(clock);
    start(vm, screen);
    vm.codeChanged(QStringLiteral("123456"));
    waitFor(vm.checkVerifyCodeAndRouter(QStringLiteral("123456")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("验证码检查失败")});
    waitFor(vm.checkVerifyCodeAndRouter(QStringLiteral("12345")));
    EXPECT_EQ(fails.last(), QStringLiteral("输入的位数小于6！"));
    EXPECT_TRUE(service().requests().empty());
    fails.clear();

    service().ok("/primary/auth/verifyCode/send",
        {{"unique", "U-11"}, {"receiver", "138****0000"}, {"countdown", 60}});
    waitFor(vm.sendVerifyCode());
    waitFor(vm.sendVerifyCode());
    EXPECT_EQ(service().count("/primary/auth/verifyCode/send"), 1u);
    EXPECT_EQ(service().body("/primary/auth/verifyCode/send"), (Json {{"usage", 11}}));
    EXPECT_EQ(vm.sendButtonText(), QStringLiteral("60s"));

    service().fail("/primary/auth/verifyCode/check", 1203, "验证码错误");
    waitFor(vm.checkVerifyCodeAndRouter(QStringLiteral("000000")));
    EXPECT_EQ(fails, (QStringList {QStringLiteral("验证码错误"), QStringLiteral("验证码检查失败")}));

    service().ok("/primary/auth/verifyCode/check", {{"ticket", "PW-TICKET-1"}});
    auto checking = vm.checkVerifyCodeAndRouter(QStringLiteral("654321"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/modify_password_sure"); }));
    EXPECT_EQ(nested->currentArguments().toString(), QStringLiteral("PW-TICKET-1"));
    EXPECT_EQ(service().body("/primary/auth/verifyCode/check"),
        (Json {{"usage", 11}, {"unique", "U-11"}, {"code", "654321"}}));
    EXPECT_TRUE(vm.counting()) << "the countdown goes on behind the second page";
    nested->pop();
    waitFor(std::move(checking));
    vm.dispose();
    EXPECT_FALSE(vm.counting());
}

struct SecurityPasswordCase
{
    const char *name;
    QString password;
    QString repeat;
    QString toast; // empty: sent
};

class ModifyPasswordSureTest
    : public AccountSecurityTest
    , public ::testing::WithParamInterface<SecurityPasswordCase>
{
};

TEST_P(ModifyPasswordSureTest, OnlyTwoEqualAccountPasswordsAreSent)
{
    const SecurityPasswordCase &c = GetParam();
    service().ok("/primary/auth/password/change");
    ModifyPassWordSurePageVm vm(clock);
    start(vm, screen);
    vm.fieldsChanged(c.password, c.repeat);
    waitFor(vm.modifyPassword(c.password, c.repeat, QStringLiteral("PW-TICKET-2")));
    if (!c.toast.isEmpty()) {
        EXPECT_EQ(fails, QStringList {c.toast});
        EXPECT_EQ(service().count("/primary/auth/password/change"), 0u);
        return;
    }
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_EQ(service().body("/primary/auth/password/change"),
        (Json {{"type", 1}, {"password", c.password.toStdString()}, {"ticket", "PW-TICKET-2"}}));
    EXPECT_EQ(infos, QStringList {QStringLiteral("修改成功")});
    EXPECT_EQ(leakedSecrets({c.password, QStringLiteral("PW-TICKET-2")}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Passwords, ModifyPasswordSureTest,
    ::testing::Values(
        SecurityPasswordCase {"underscore", QStringLiteral("ab_12c"), QStringLiteral("ab_12c"), QString()},
        SecurityPasswordCase {"hyphen", QStringLiteral("ab-123"), QStringLiteral("ab-123"),
            QStringLiteral("请输入6-20位，字母、数字")},
        SecurityPasswordCase {"five", QStringLiteral("ab123"), QStringLiteral("ab123"),
            QStringLiteral("请输入6-20位，字母、数字")},
        SecurityPasswordCase {"different", QStringLiteral("abc123"), QStringLiteral("abc124"),
            QStringLiteral("两次密码不一致")}),
    testkit::CaseName());

TEST_F(AccountSecurityTest, TheRightPasswordRemovesThePatternAndClosesWithTrue)
{
    waitFor(GestureLock::store({0, 1, 2, 5}));
    VerifyPasswordPageVm vm(clock);
    start(vm, screen);
    vm.passwordChanged(QStringLiteral("abc"));
    waitFor(vm.verifyAccount(QStringLiteral("abc")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("请输入6-20位，字母、数字密码")});

    service().fail("/primary/auth/account/verify", 1105, "密码错误");
    vm.passwordChanged(QStringLiteral("wrong_1"));
    waitFor(vm.verifyAccount(QStringLiteral("wrong_1")));
    EXPECT_EQ(fails.last(), QStringLiteral("密码错误"));
    EXPECT_TRUE(GestureLock::isSet());
    EXPECT_EQ(root->routes().size(), 2);

    service().ok("/primary/auth/account/verify");
    waitFor(vm.verifyAccount(QStringLiteral("right_12")));
    EXPECT_EQ(service().body("/primary/auth/account/verify"), (Json {{"password", "right_12"}}));
    EXPECT_FALSE(GestureLock::isSet());
    EXPECT_EQ(infos, QStringList {QStringLiteral("已清除图案密码")});
    EXPECT_EQ(root->routes().size(), 1) << "the sign-in window closed";
    EXPECT_EQ(leakedSecrets({QStringLiteral("right_12"), QStringLiteral("wrong_1")}), QStringList());
}

TEST_F(AccountSecurityTest, ThePhoneMovesWithBothTicketsAndTheKeptReceiver)
{
    VerifyPhonePageVm verify(clock);
    start(verify, screen);
    verify.codeChanged(QStringLiteral("111111"));
    waitFor(verify.checkVerifyCodeAndRouter(QStringLiteral("111111")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("验证码检查失败")});
    fails.clear();
    service().ok("/primary/auth/verifyCode/send",
        {{"unique", "U-21"}, {"receiver", "138****0000"}, {"countdown", 60}});
    service().ok("/primary/auth/verifyCode/check", {{"ticket", "VERIFY-T"}});
    waitFor(verify.sendVerifyCode());
    EXPECT_EQ(service().body("/primary/auth/verifyCode/send"), (Json {{"usage", 21}}));
    auto checking = verify.checkVerifyCodeAndRouter(QStringLiteral("111111"));
    ASSERT_TRUE(waitUntil([&] { return nested->currentName() == QStringLiteral("/modify_phone"); }));
    EXPECT_EQ(nested->currentArguments().toString(), QStringLiteral("VERIFY-T"));
    EXPECT_EQ(verify.sendButtonText(), QStringLiteral("验证码")) << "free again when the user comes back";

    ModifyPhonePageVm change(clock);
    ScreenHost changeScreen;
    start(change, changeScreen);
    change.fieldsChanged(QStringLiteral("51234567"), QStringLiteral("222222"));
    waitFor(change.checkAndChange(QStringLiteral("222222"), QStringLiteral("VERIFY-T")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("请先获取验证码！")});
    waitFor(change.sendValidCode(QString()));
    EXPECT_EQ(fails.last(), QStringLiteral("内容不能为空！"));
    fails.clear();

    change.setCountryCode(852);
    service().ok("/oauth/validCode/send", {{"receiver", "852+51234567"}, {"countdown", 60}, {"flag", 0}});
    service().ok("/oauth/validCode/check", {{"ticket", "VALID-T"}, {"flag", 0}});
    service().ok("/primary/auth/account/change");
    service().ok("/primary/user/info", Json::object());
    waitFor(change.sendValidCode(QStringLiteral("51234567")));
    EXPECT_EQ(service().body("/oauth/validCode/send"), (Json {{"usage", 41}, {"receiver", "852+51234567"}}));
    // Typing another number afterwards does not change what the code is checked against.
    change.fieldsChanged(QStringLiteral("59999999"), QStringLiteral("222222"));
    waitFor(change.checkAndChange(QStringLiteral("222222"), QStringLiteral("VERIFY-T")));
    EXPECT_EQ(service().body("/oauth/validCode/check"),
        (Json {{"usage", 41}, {"receiver", "852+51234567"}, {"code", "222222"}}));
    EXPECT_EQ(service().body("/primary/auth/account/change"),
        (Json {{"type", 1}, {"verifyTicket", "VERIFY-T"}, {"validTicket", "VALID-T"}}));
    EXPECT_EQ(infos.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(leakedSecrets({QStringLiteral("VERIFY-T"), QStringLiteral("VALID-T")}), QStringList());
    waitFor(change.changeAccount(QString(), QStringLiteral("VALID-T")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("票据异常!")});
    change.dispose();
    nested->pop();
    waitFor(std::move(checking));
    verify.dispose();
}

TEST_F(AccountSecurityTest, UnbindingAsksFirstAndSendsAnEmptyIdentity)
{
    AccountBindPageVm vm(clock);
    start(vm, screen);
    bool answer = false;
    int asked = 0;
    vm.confirmUnbind = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    };
    waitFor(vm.bindOrUnbindThirdAccount(false, AccountBindPageVm::qqType));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(service().requests().empty());

    answer = true;
    service().ok("/primary/auth/account/third");
    service().ok("/primary/user/info", Json::object());
    waitFor(vm.bindOrUnbindThirdAccount(false, AccountBindPageVm::wbType));
    EXPECT_EQ(service().body("/primary/auth/account/third"),
        (Json {{"type", 5}, {"identity", ""}, {"hint", nullptr}}));
    EXPECT_EQ(infos, QStringList {QStringLiteral("解绑成功")});
    EXPECT_EQ(service().body("/primary/user/info")["section"], 4);
}

TEST_F(AccountSecurityTest, BindingSendsTheProvidersIdentityAndAClosedWindowBindsNothing)
{
    FakeOpenProvider provider;
    openEnv.settings = provider.config();
    AccountBindPageVm vm(clock);
    start(vm, screen);
    int changes = 0;
    QObject::connect(&vm, &AccountBindPageVm::changed, &toastContext, [&] { ++changes; });
    EXPECT_EQ(AccountBindPageVm::boundName(AccountBindPageVm::qqType), QString());

    provider.qqUser("OPENID-Q", "UNION-QQ-31", "山中客", "https://q.test/a.png", "男");
    service().ok("/primary/auth/account/third");
    service().ok("/primary/user/info", {{"account", {{"phone", "138****0000"}, {"qq", "山中客"}}}});
    auto binding = vm.bindOrUnbindThirdAccount(true, AccountBindPageVm::qqType);
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr; }));
    FakeLoginWindow *window = openEnv.last();
    const QString state = QUrlQuery(window->loaded.value(0)).queryItemValue(QStringLiteral("state"));
    window->request(QUrl(QStringLiteral("https://app.corvane.test/cb/qq?code=QQCODE31&state=") + state));
    waitFor(std::move(binding));
    EXPECT_EQ(service().body("/primary/auth/account/third"),
        (Json {{"type", 3}, {"identity", "UNION-QQ-31"}, {"hint", "山中客"}}));
    EXPECT_EQ(infos, QStringList {QStringLiteral("绑定成功")});
    EXPECT_EQ(service().body("/primary/user/info")["section"], 4);
    EXPECT_EQ(AccountBindPageVm::boundName(AccountBindPageVm::qqType), QStringLiteral("山中客"));
    EXPECT_GE(changes, 1) << "the page is rebuilt with the name and \"解绑\"";
    EXPECT_TRUE(window->isClosed);
    EXPECT_EQ(leakedSecrets({QStringLiteral("UNION-QQ-31"), QStringLiteral("QQCODE31")}), QStringList());

    // The author closes the provider's window: its cancel text, and nothing is bound.
    const size_t binds = service().count("/primary/auth/account/third");
    auto cancelled = vm.bindOrUnbindThirdAccount(true, AccountBindPageVm::wxType);
    ASSERT_TRUE(waitUntil([&] { return openEnv.last() != nullptr && openEnv.last() != window; }));
    openEnv.last()->userClose();
    waitFor(std::move(cancelled));
    EXPECT_EQ(fails, QStringList {QStringLiteral("取消微信登录")});
    EXPECT_EQ(service().count("/primary/auth/account/third"), binds);

    // Without the web view the check's own prompt is all.
    openEnv.available = false;
    const qsizetype windows = openEnv.windows.size();
    waitFor(vm.bindOrUnbindThirdAccount(true, AccountBindPageVm::wbType));
    EXPECT_EQ(openEnv.windows.size(), windows);
    EXPECT_EQ(service().count("/primary/auth/account/third"), binds);
}

TEST_F(AccountSecurityTest, LeavingThePatternPageKeepsTheSwitch)
{
    AccountBindPageVm vm(clock);
    start(vm, screen);
    EXPECT_FALSE(vm.gestureOn());
    auto switching = vm.gestureChanged(true);
    ASSERT_TRUE(waitUntil([&] { return root->currentName() == QStringLiteral("/gesture_recognize"); }));
    EXPECT_EQ(root->currentArguments().toInt(), int(GesturePageType::open));
    root->pop();
    waitFor(std::move(switching));
    EXPECT_FALSE(vm.gestureOn());

    auto again = vm.gestureChanged(true);
    ASSERT_TRUE(waitUntil([&] { return root->currentName() == QStringLiteral("/gesture_recognize"); }));
    root->pop(int(GesturePageType::open));
    waitFor(std::move(again));
    EXPECT_TRUE(vm.gestureOn());
}

} // namespace
