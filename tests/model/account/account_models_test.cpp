/*
 * Runs the account models through a real ApiWrapper against a fake app service, with the real
 * account state behind them. A test scripts the answer for a path, waits for the model's
 * coroutine, then checks its result, the JSON body that was sent, the toasts and, where a sign-in
 * is involved, the current account in Master. The fixture signs nobody in, so uid 0, the guest, is
 * current until a test logs in. Time for the answer limit comes from a manual clock that moves
 * only when a test advances it.
 */
#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "data/database/writer/writer_database_ui.h"
#include "model/account/account_model.h"
#include "model/account/device_manage_model.h"
#include "model/account/login_model.h"
#include "model/account/third_app_model.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master_api_account.h"
#include "page/base_view_model.h"
#include "page/view_model_host.h"
#include "testkit/account/account_fixture.h"
#include "testkit/app_service/fake_app_service.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/own_process.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The four account models on a client of their own (the injected one), over the real account state.
class AccountModelsTest : public ServicesTest
{
protected:
    // The databases and the environment have to stand before Master::init, and the client before
    // the models that are built on its app().
    void SetUp() override
    {
        ServicesTest::SetUp();
        UserDatabase::init(home(), effects);
        WriterDatabaseUi::init(home(), 0);
        env.hooks().isSyncRunning = []() -> QCoro::Task<bool> { co_return false; };
        testkit::fillInert(env.hooks());
        // Passed by address, so a test can still replace a hook after SetUp and have the next
        // sign-in use it.
        Master::setEnv(&env);
        waitFor(Master::init());
        ApiSetup setup;
        // Sends the client's app calls to the fake service.
        setup.appHost = service.base();
        setup.device = QStringLiteral("3:1:model-device");
        setup.cacheDir = path(QStringLiteral("cache"));
        setup.account = &account;
        // This name, not the device id above, is what the sign-in bodies carry under "device".
        setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("客厅电脑"); };
        client = std::make_unique<ApiWrapper>(setup);
        accountModel = new AccountModel(client->app(), clock);
        loginModel = new LoginModel(client->app(), clock);
        thirdModel = new ThirdAppModel(client->app(), clock);
        deviceModel = new DeviceManageModel(client->app(), clock);
        // The view model gets the same pointers the fixture keeps, so tests can call the models
        // directly while their waiting state and toasts take the usual way.
        vm = std::make_unique<ModelsVm>(
            QList<BaseModel *> {accountModel, loginModel, thirdModel, deviceModel});
        // The screen counts how often waiting is shown and hidden.
        vm->bindState(&screen);
        // Toasts::instance() is shared by the whole process. With toastContext as the receiver,
        // the connection ends when that object is destroyed. Every kind other than Fail is
        // collected in infos.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? fails : infos) << text;
            });
    }

    void TearDown() override
    {
        // The view model goes before the client, because its models work on client->app().
        vm.reset();
        client.reset();
        ServicesTest::TearDown();
    }

    // Hands out models that were built beforehand, so each can be given the test's own client and
    // clock.
    class ModelsVm : public BaseViewModel
    {
    public:
        explicit ModelsVm(QList<BaseModel *> models)
            : _models(std::move(models))
        { }
        QList<BaseModel *> createModels() override { return _models; }

    private:
        QList<BaseModel *> _models;
    };

    // A signed-in account for the calls that carry the short token.
    void signIn()
    {
        // Logs in through Master directly, so no sign-in request reaches the service and no
        // sign-in model is involved.
        AccountPo user;
        user.uid = 12;
        user.token = QString(64, QLatin1Char('L'));
        // The calls under /primary carry this value in their Token header, as the password test
        // checks.
        user.sToken = QStringLiteral("short-token-12");
        waitFor(Master::login(user));
    }

    // The service, account, clock and environment are declared before the client and the view
    // model, which use them, and so are destroyed after them.
    FakeAppService service;
    MasterApiAccount account;
    ManualScheduler clock;
    AppUserDatabaseEffects effects;
    AppMasterEnv env;
    std::unique_ptr<ApiWrapper> client;
    AccountModel *accountModel = nullptr;
    LoginModel *loginModel = nullptr;
    ThirdAppModel *thirdModel = nullptr;
    DeviceManageModel *deviceModel = nullptr;
    std::unique_ptr<ModelsVm> vm;
    ScreenHost screen;
    QObject toastContext;
    QStringList fails;
    QStringList infos;
};

TEST_F(AccountModelsTest, LoginThirdTellsAnUnboundIdentityApartWithoutAToast)
{
    // Code 1102 is an outcome of its own: the caller gets thirdUnbound and no toast is shown. The
    // refusal with 1101 further down gives thirdFailed and shows the service's text.
    service.fail("/oauth/login", 1102, "该账号未绑定");
    EXPECT_EQ(waitFor(loginModel->loginThird(6, QStringLiteral("UNION-W"))), LoginModel::thirdUnbound);
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_EQ(service.body("/oauth/login"),
        (Json {{"type", 6}, {"identity", "UNION-W"}, {"credential", ""}, {"device", "客厅电脑"}}));

    service.fail("/oauth/login", 1101, "账号已冻结");
    EXPECT_EQ(waitFor(loginModel->loginThird(6, QStringLiteral("UNION-W"))), LoginModel::thirdFailed);
    EXPECT_EQ(fails, QStringList {QStringLiteral("账号已冻结")});

    service.ok("/oauth/login", FakeAppService::loginData(61, std::string(60, 'W'), "微信"));
    EXPECT_EQ(waitFor(loginModel->loginThird(6, QStringLiteral("UNION-W"))), LoginModel::thirdSignedIn);
    EXPECT_EQ(Master::uid(), 61);
    // Three calls with three different outcomes: each shows the waiting state once and hides it
    // once, the failed ones included.
    EXPECT_EQ(screen.waitingShown, 3);
    EXPECT_EQ(screen.waitingHidden, 3);
}

TEST_F(AccountModelsTest, ASignInWhoseAccountSwitchFailsShowsItAndAnswersFalse)
{
    // The service accepts this sign-in; it is the step after it that fails. The co_return behind
    // the throw makes the lambda a coroutine, so the exception is held in the task and rises where
    // the task is awaited, not where the hook is called.
    env.hooks().workerAccountLogin = [](qint64, bool) -> QCoro::Task<void> {
        throw AppException(QStringLiteral("后台线程无响应"));
        co_return;
    };
    service.ok("/oauth/loginEasy", FakeAppService::loginData(70, std::string(60, 'E'), "易"));
    LoginRo ro(2, QStringLiteral("13800138000"), QStringLiteral("pass_word"));
    EXPECT_FALSE(waitFor(loginModel->loginEasy(ro)));
    EXPECT_EQ(fails, QStringList {QStringLiteral("后台线程无响应")});
    EXPECT_EQ(Master::uid(), 0) << "the guest stays current";
    EXPECT_EQ(Master::loggedUid(), 0);
}

// The account's writer database cannot be opened (a folder stands where its file goes): the guest
// stays current with its own writer database open, not with none.
TEST_F(AccountModelsTest, ASignInWhoseWriterDatabaseCannotOpenKeepsTheGuestsDatabase)
{
    // Account 73 is the one the service signs in below, so its database path is taken before the
    // switch starts.
    ASSERT_TRUE(QDir().mkpath(WriterDatabaseUi::pathFor(home(), 73)));
    service.ok("/oauth/loginEasy", FakeAppService::loginData(73, std::string(60, 'D'), "盘"));
    LoginRo ro(2, QStringLiteral("13800138000"), QStringLiteral("pass_word"));
    EXPECT_FALSE(waitFor(loginModel->loginEasy(ro)));
    EXPECT_EQ(fails.size(), 1) << fails.join(u' ').toStdString();
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_FALSE(Master::isUserLogged());
    // Asked with ASSERT because the two checks below need a database to look at; without one they
    // would throw instead of telling what is wrong.
    ASSERT_NO_THROW(WriterDatabaseUi::db());
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 0);
    EXPECT_TRUE(WriterDatabaseUi::db().isOpen());
}

TEST_F(AccountModelsTest, RegisterThirdSendsEightKeysAndSignsIn)
{
    // The call passes seven values; the eighth key, "device", is added from the client's device
    // name.
    service.ok("/oauth/register", FakeAppService::loginData(71, std::string(60, 'R'), "新人"));
    EXPECT_TRUE(waitFor(loginModel->registerThird(4, QStringLiteral("UNION-R"), QStringLiteral("pw_123456"),
        QStringLiteral("TK"), QStringLiteral("新人"), QStringLiteral("https://a"), 1)));
    EXPECT_EQ(service.body("/oauth/register"),
        (Json {{"type", 4}, {"identity", "UNION-R"}, {"credential", "pw_123456"}, {"ticket", "TK"},
            {"name", "新人"}, {"avatar", "https://a"}, {"gender", 1}, {"device", "客厅电脑"}}));
    EXPECT_EQ(Master::uid(), 71);
}

TEST_F(AccountModelsTest, PasswordCallsSendTypeOneAndSaySo)
{
    // Setting a forgotten password works for the guest, so this half runs before signIn.
    service.ok("/oauth/forget");
    EXPECT_TRUE(waitFor(accountModel->forgetSetPassword(QStringLiteral("p1_abcdef"), QStringLiteral("T1"))));
    EXPECT_EQ(
        service.body("/oauth/forget"), (Json {{"type", 1}, {"password", "p1_abcdef"}, {"ticket", "T1"}}));
    EXPECT_EQ(infos, QStringList {QStringLiteral("修改成功")});

    signIn();
    // Both calls show the same text. Without clearing, the list would hold it twice and the
    // comparison below would fail.
    infos.clear();
    service.ok("/primary/auth/password/change");
    EXPECT_TRUE(waitFor(accountModel->changePassword(QStringLiteral("p2_abcdef"), QStringLiteral("T2"))));
    // The caller gives only the password and the ticket; "type" is added on the way.
    EXPECT_EQ(service.body("/primary/auth/password/change"),
        (Json {{"type", 1}, {"password", "p2_abcdef"}, {"ticket", "T2"}}));
    EXPECT_EQ(service.requests("/primary/auth/password/change").front().header("Token"), "short-token-12");
    EXPECT_EQ(infos, QStringList {QStringLiteral("修改成功")});

    // A refused check answers false and shows the service's own text as a failure.
    service.fail("/primary/auth/account/verify", 1105, "密码错误");
    EXPECT_FALSE(waitFor(accountModel->verifyAccount(QStringLiteral("bad"))));
    EXPECT_EQ(fails, QStringList {QStringLiteral("密码错误")});
}

TEST_F(AccountModelsTest, VerifyCodesAndPhoneChange)
{
    signIn();
    service.ok(
        "/primary/auth/verifyCode/send", {{"unique", "U-1"}, {"receiver", "138****8000"}, {"countdown", 60}});
    // The result is empty on failure, so it is asserted before its fields are read.
    const auto sent = waitFor(accountModel->sendVerifyCode(21));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->unique, QStringLiteral("U-1"));
    service.ok("/primary/auth/verifyCode/check", {{"ticket", "VT"}});
    const auto checked
        = waitFor(accountModel->checkVerifyCode(21, QStringLiteral("U-1"), QStringLiteral("111222")));
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->ticket, QStringLiteral("VT"));
    EXPECT_EQ(service.body("/primary/auth/verifyCode/check"),
        (Json {{"usage", 21}, {"unique", "U-1"}, {"code", "111222"}}));
    service.ok("/primary/auth/account/change");
    // The ticket from the check above goes out as verifyTicket, and the second argument as
    // validTicket. Swapping the two would still compile, so the body is compared key by key.
    EXPECT_TRUE(waitFor(accountModel->changeAccount(QStringLiteral("VT"), QStringLiteral("WT"))));
    EXPECT_EQ(service.body("/primary/auth/account/change"),
        (Json {{"type", 1}, {"verifyTicket", "VT"}, {"validTicket", "WT"}}));
    // None of the three calls shows a success toast, unlike a password change.
    EXPECT_TRUE(infos.isEmpty());
}

TEST_F(AccountModelsTest, BindingAndUnbindingExternalAccounts)
{
    signIn();
    service.ok("/primary/auth/account/third");
    EXPECT_TRUE(waitFor(thirdModel->bindThirdAccount(3, QStringLiteral("UNION-Q"), QStringLiteral("昵称"))));
    EXPECT_EQ(service.body("/primary/auth/account/third"),
        (Json {{"type", 3}, {"identity", "UNION-Q"}, {"hint", "昵称"}}));
    // Unbinding is the same call with an empty identity. The missing hint is sent as an explicit
    // null and the key is not left out. The answer scripted above serves this second call too, and
    // body() then gives the later request.
    EXPECT_TRUE(waitFor(thirdModel->bindThirdAccount(3, QString(), std::nullopt)));
    EXPECT_EQ(service.body("/primary/auth/account/third"),
        (Json {{"type", 3}, {"identity", ""}, {"hint", nullptr}}));
    service.fail("/primary/auth/account/third", 1401, "该QQ已绑定其他账号");
    EXPECT_FALSE(waitFor(thirdModel->bindThirdAccount(3, QStringLiteral("UNION-Q"), QStringLiteral("昵称"))));
    EXPECT_EQ(fails, QStringList {QStringLiteral("该QQ已绑定其他账号")});
}

TEST_F(AccountModelsTest, DevicesListRemoveAndRename)
{
    signIn();
    service.fail("/primary/device/list", 500, "服务繁忙");
    // The result alone does not tell a failure from an account without devices; only the toast
    // does.
    EXPECT_TRUE(waitFor(deviceModel->getDeviceList()).empty()) << "a failure is an empty list";
    EXPECT_EQ(fails, QStringList {QStringLiteral("服务繁忙")});

    LoopbackServer::Script list;
    // The whole answer is written out here, with "data" as an array of devices.
    list.body = R"({"code":200,"desc":"成功","data":[{"id":"d1","name":"书房","status":0,"platform":3}]})";
    service.answer("/primary/device/list", list);
    const auto devices = waitFor(deviceModel->getDeviceList());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.front().name, QStringLiteral("书房"));

    service.ok("/primary/device/delete");
    EXPECT_TRUE(waitFor(deviceModel->deleteDevice(QStringLiteral("d1"))));
    service.ok("/primary/device/rename");
    EXPECT_TRUE(waitFor(deviceModel->modifyDeviceName(QStringLiteral("d1"), QStringLiteral("卧室"))));
    EXPECT_EQ(service.body("/primary/device/rename"), (Json {{"id", "d1"}, {"name", "卧室"}}));
    // Only deleting and renaming show a success toast; the list that loaded in between shows none.
    EXPECT_EQ(infos, (QStringList {QStringLiteral("删除成功"), QStringLiteral("修改成功")}));
}

TEST_F(AccountModelsTest, AnAnswerThatNeverComesFailsAfterTheLimit)
{
    service.never("/oauth/validCode/send");
    auto sending = accountModel->sendValidCode(11, QStringLiteral("13800138000"));
    // The request has to be under way before the clock moves. Advancing too early could leave the
    // limit still ahead, and the wait below would then have nothing to end it.
    ASSERT_TRUE(waitUntil([&] { return service.count("/oauth/validCode/send") == 1; }));
    // Reaching the limit exactly is enough for the call to fail.
    clock.advance(AppCallModel::answerLimitMs);
    EXPECT_FALSE(waitFor(std::move(sending)));
    EXPECT_EQ(fails, QStringList {QStringLiteral("响应超时，请检查您的网络设置")});
    // The waiting state is taken down on a timeout as well, so the screen does not stay blocked.
    EXPECT_EQ(screen.waitingHidden, 1);
}

// The failure comes as false and a toast, not as an exception. The toast is checked inside the
// block, because what the separate process adds to fails does not reach this one.
TEST_F(AccountModelsTest, WithoutTheProgramsClientTheCallFailsAsAToast)
{
    // A model without a client of its own uses the program's. Another test of this binary installs
    // the program's client for the whole process: this one runs in a process where none is.
    EXPECT_IN_OWN_PROCESS(
        {
            ASSERT_FALSE(ApiWrapper::isInstalled());
            auto *bare = new AccountModel(clock);
            ModelsVm owner({bare});
            owner.bindState(&screen);
            EXPECT_FALSE(waitFor(bare->sendValidCode(11, QStringLiteral("13800138000"))));
            EXPECT_EQ(fails, QStringList {QStringLiteral("服务尚未就绪")});
        },
        home().toStdString());
}

} // namespace
