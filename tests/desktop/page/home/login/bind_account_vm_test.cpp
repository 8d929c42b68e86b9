/*
 * Drives the account-binding view model against a scripted app service, from the first code
 * request to the registration that signs the user in. Each test puts a third-party identity on the
 * screen, scripts answers by path, then sends a code, reports the fields and binds, in that order.
 * The results are read from the request bodies, the toast lists, the value the screen closed with
 * and the account held by Master. The flag in the send answer picks the route: without it one bind
 * call registers, with 1 the bind stops at a password step and a later call registers.
 */
#include "desktop/page/home/login/vm/bind_account_page_vm.h"
#include "login_fixture.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

class BindAccountVmTest : public LoginFixture
{
protected:
    // Fills the screen's data before start, so the view model already finds the identity when it
    // is started on that screen.
    void open(OpenPlatform platform)
    {
        ThirdRegisterData data;
        data.platform = platform;
        data.openId = QStringLiteral("UNION-BIND-42");
        data.name = QStringLiteral("外号");
        data.avatar = QStringLiteral("https://p.test/a.png");
        data.gender = 2;
        screen.data = QVariant::fromValue(data);
        vm = std::make_unique<BindAccountPageVm>(clock);
        start(*vm, screen);
    }

    void TearDown() override
    {
        // The null check covers a test that ends before open was called. Disposing comes first,
        // while the fixture below is still standing.
        if (vm)
            vm->dispose();
        vm.reset();
        LoginFixture::TearDown();
    }

    // Members are destroyed in reverse order, so clock and screen outlive the view model that was
    // built with one and started on the other.
    ManualScheduler clock;
    ScreenHost screen;
    std::unique_ptr<BindAccountPageVm> vm;
};

struct PlatformCase
{
    const char *name;
    OpenPlatform platform;
    // Expected in both the send and the check body, while type is expected in the register body;
    // qq has 51 and 3, weibo 71 and 5.
    int usage;
    int type;
};

class BindPlatformTest
    : public BindAccountVmTest
    , public ::testing::WithParamInterface<PlatformCase>
{
};

TEST_P(BindPlatformTest, AKnownNumberRegistersAtOnceWithoutAPassword)
{
    const PlatformCase &c = GetParam();
    open(c.platform);
    EXPECT_EQ(vm->registerData().openId, QStringLiteral("UNION-BIND-42"));
    // No flag in this answer, so needPassword stays false and the single bind below checks the
    // code and registers in one go.
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}});
    service().ok("/oauth/validCode/check", {{"ticket", "BIND-TICKET"}});
    service().ok("/oauth/register", FakeAppService::loginData(5150, longToken('B'), "外号"));
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    EXPECT_FALSE(vm->needPassword());
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("123456"));
    ASSERT_TRUE(vm->bindEnabled());
    waitFor(vm->bind(QStringLiteral("13800138000"), QStringLiteral("123456"), QString()));

    EXPECT_EQ(
        service().body("/oauth/validCode/send"), (Json {{"usage", c.usage}, {"receiver", "13800138000"}}));
    EXPECT_EQ(service().body("/oauth/validCode/check"),
        (Json {{"usage", c.usage}, {"receiver", "13800138000"}, {"code", "123456"}}));
    // The credential is present but null when no password was asked for, and the ticket is the one
    // the check answered with.
    EXPECT_EQ(service().body("/oauth/register"),
        (Json {{"type", c.type}, {"identity", "UNION-BIND-42"}, {"credential", nullptr},
            {"ticket", "BIND-TICKET"}, {"name", "外号"}, {"avatar", "https://p.test/a.png"}, {"gender", 2},
            {"device", "书房电脑"}}));
    EXPECT_FALSE(vm->passwordStep());
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 5150);
    EXPECT_EQ(leakedSecrets({QStringLiteral("UNION-BIND-42"), QStringLiteral("BIND-TICKET"),
                  QStringLiteral("123456"), QString::fromStdString(longToken('B'))}),
        QStringList());
}

INSTANTIATE_TEST_SUITE_P(Platforms, BindPlatformTest,
    ::testing::Values(PlatformCase {"qq", OpenPlatform::qq, 51, 3},
        PlatformCase {"wechat", OpenPlatform::wx, 61, 4}, PlatformCase {"weibo", OpenPlatform::wb, 71, 5}),
    testkit::CaseName());

TEST_F(BindAccountVmTest, ANewNumberAsksForAPasswordWithTheFieldsLocked)
{
    open(OpenPlatform::qq);
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}, {"flag", 1}});
    service().ok("/oauth/validCode/check", {{"ticket", "NEW-TICKET"}, {"flag", 1}});
    service().ok("/oauth/register", FakeAppService::loginData(5151, longToken('R'), "外号"));
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    EXPECT_TRUE(vm->needPassword());
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("654321"));
    // This bind has no password yet: it gets the code checked, keeps the ticket and stops before
    // registering.
    waitFor(vm->bind(QStringLiteral("13800138000"), QStringLiteral("654321"), QString()));
    EXPECT_TRUE(vm->passwordStep());
    EXPECT_FALSE(vm->bindEnabled()) << "the button waits for a password";
    EXPECT_TRUE(vm->counting()) << "the countdown goes on";
    EXPECT_EQ(service().count("/oauth/register"), 0u);

    // Empty or short passwords are refused with an information toast, whatever the button says.
    for (const QString &password : {QString(), QStringLiteral("abc12")}) {
        // Cleared in each round so that both passwords, the empty one and the five-character one,
        // must raise the message themselves.
        infos.clear();
        waitFor(vm->bind(QStringLiteral("13800138000"), QStringLiteral("654321"), password));
        EXPECT_EQ(infos, QStringList {QStringLiteral("请输入6-20位，字母、数字密码")});
    }
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_EQ(service().count("/oauth/register"), 0u);

    vm->passwordChanged(QStringLiteral("Panda_2024"));
    EXPECT_TRUE(vm->bindEnabled());
    waitFor(vm->bind(QStringLiteral("13800138000"), QStringLiteral("654321"), QStringLiteral("Panda_2024")));
    // The password travels as the credential, together with the ticket obtained before the
    // password step.
    const Json body = service().body("/oauth/register");
    EXPECT_EQ(body["credential"], "Panda_2024");
    EXPECT_EQ(body["ticket"], "NEW-TICKET");
    EXPECT_EQ(vm->registerData().password, QStringLiteral("Panda_2024"));
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::uid(), 5151);
    EXPECT_EQ(leakedSecrets({QStringLiteral("Panda_2024"), QStringLiteral("NEW-TICKET")}), QStringList());
}

TEST_F(BindAccountVmTest, AFailedRegistrationCanBeRetriedWithTheSameTicket)
{
    open(OpenPlatform::qq);
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 60}, {"flag", 1}});
    // This answer has no flag, so the flag of the send answer alone is enough to reach the
    // password step.
    service().ok("/oauth/validCode/check", {{"ticket", "KEEP-TICKET"}});
    service().fail("/oauth/register", 1301, "注册失败，请稍后重试");
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("654321"));
    waitFor(vm->bind(QStringLiteral("13800138000"), QStringLiteral("654321"), QString()));
    // Number and code are empty here: in the password step bind works from the ticket it already
    // holds.
    waitFor(vm->bind(QString(), QString(), QStringLiteral("Panda_2024")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("注册失败，请稍后重试")});
    EXPECT_TRUE(vm->passwordStep());
    EXPECT_EQ(Master::uid(), 0);

    // The retry meets this answer instead of the refusal. The count below is 2 because the refused
    // request is counted too.
    service().ok("/oauth/register", FakeAppService::loginData(5152, longToken('K'), "外号"));
    waitFor(vm->bind(QString(), QString(), QStringLiteral("Panda_2024")));
    EXPECT_EQ(service().count("/oauth/register"), 2u);
    EXPECT_EQ(service().body("/oauth/register")["ticket"], "KEEP-TICKET");
    EXPECT_EQ(Master::uid(), 5152);
}

TEST_F(BindAccountVmTest, TheNeedForAPasswordStaysAfterANewNumber)
{
    open(OpenPlatform::wx);
    service().ok("/oauth/validCode/send", {{"receiver", "13800138000"}, {"countdown", 1}, {"flag", 1}});
    waitFor(vm->sendValidCode(QStringLiteral("13800138000")));
    // A countdown of 1 needs two ticks: the first shows 0s and still counts, the second frees the
    // button.
    clock.advance(2000);
    ASSERT_FALSE(vm->counting());
    // A flag of 0 for the second number does not clear the need set by the first.
    service().ok("/oauth/validCode/send", {{"receiver", "13900139000"}, {"countdown", 60}, {"flag", 0}});
    waitFor(vm->sendValidCode(QStringLiteral("13900139000")));
    EXPECT_TRUE(vm->needPassword());
}

TEST_F(BindAccountVmTest, ValidationMessagesAreInformationToasts)
{
    open(OpenPlatform::qq);
    waitFor(vm->sendValidCode(QString()));
    EXPECT_EQ(infos, QStringList {QStringLiteral("手机号不能为空！")});
    infos.clear();
    // The same five digits are passed twice. Before the fields are reported the call ends
    // silently; afterwards it gets as far as the length check.
    waitFor(vm->checkCode(QStringLiteral("13800138000"), QStringLiteral("12345")));
    EXPECT_TRUE(infos.isEmpty()) << "the button is inactive without both fields";
    vm->fieldsChanged(QStringLiteral("13800138000"), QStringLiteral("12345"));
    waitFor(vm->checkCode(QStringLiteral("13800138000"), QStringLiteral("12345")));
    EXPECT_EQ(infos, QStringList {QStringLiteral("输入的位数小于6！")});
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_TRUE(service().requests().empty());
}

} // namespace
