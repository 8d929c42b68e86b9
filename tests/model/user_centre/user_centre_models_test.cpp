/*
 * Drives the goods, help, notice and task models against a loopback app service and checks what
 * they send, what they answer and which toasts they raise; a table then checks the goods kinds.
 * SetUp logs an account in, builds the models and binds them through one view model to a screen
 * that counts waiting dialogs. A test first sets the service's answer for a path, then waits for
 * the model's call and looks at the recorded body. The service and the notice centre outlive a
 * single test, so their state has to be put back.
 */
#include "data/api/api_wrapper.h"
#include "model/user_centre/goods_model.h"
#include "model/user_centre/goods_type.h"
#include "model/user_centre/help_center_model.h"
#include "model/user_centre/notice_manage_model.h"
#include "model/user_centre/task_model.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master_api_account.h"
#include "module/notice/notice_center.h"
#include "page/base_view_model.h"
#include "page/view_model_host.h"
#include "testkit/account/account_fixture.h"
#include "testkit/app_service/fake_app_service.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Hands ready-made models to the view model base, so a test can keep its own pointers to them and
// call them directly.
class CentreVm : public BaseViewModel
{
public:
    explicit CentreVm(QList<BaseModel *> models)
        : _models(std::move(models))
    { }
    QList<BaseModel *> createModels() override { return _models; }

private:
    QList<BaseModel *> _models;
};

// The app service of the whole binary, behind the program's REST client (the notice centre watches
// that client).
FakeAppService &centreService()
{
    // Built on the first call and never deleted, so the REST client can use its address until the
    // process ends.
    static FakeAppService *service = [] {
        auto *fake = new FakeAppService;
        // Static because the setup carries its address out of this lambda.
        static MasterApiAccount account;
        const QString base = fake->base();
        // base is captured by value: the local string is gone once the outer lambda returns, while
        // the setup function may run later.
        ApiWrapper::installSetup([base] {
            ApiSetup setup;
            setup.appHost = base;
            setup.device = QStringLiteral("3:1:centre-device");
            setup.cacheDir = QDir::temp().filePath(QStringLiteral("corvane_centre_test_cache"));
            setup.account = &account;
            setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("书房电脑"); };
            return setup;
        });
        return fake;
    }();
    return *service;
}

// The four page models against the loopback app service.
class UserCentreModelsTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        UserDatabase::init(home(), effects);
        WriterDatabaseUi::init(home(), 0);
        env.hooks().isSyncRunning = []() -> QCoro::Task<bool> { co_return false; };
        testkit::fillInert(env.hooks());
        Master::setEnv(&env);
        waitFor(Master::init());
        // The calls carry the account's short token.
        AccountPo user;
        user.uid = 12;
        user.token = QString(64, QLatin1Char('L'));
        user.sToken = QStringLiteral("short-token-12");
        waitFor(Master::login(user));
        // The service is shared by the whole binary, so each test starts from a reset one, once
        // the login is done.
        centreService().reset();
        goods = new GoodsModel(api().app(), clock);
        help = new HelpCenterModel(api().app(), clock);
        notices = new NoticeManageModel(api().app(), clock);
        tasks = new TaskModel(api().app(), clock);
        // The fixture keeps plain pointers to the models for the tests. They are not to be used
        // after vm is reset in TearDown.
        vm = std::make_unique<CentreVm>(QList<BaseModel *> {goods, help, notices, tasks});
        vm->bindState(&screen);
        // toastContext ties the connection to this fixture. Without it, a toast raised after the
        // test would call a lambda whose captured this is gone.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                // Keeps failure toasts only, so fails.isEmpty() says nothing about toasts of other
                // kinds.
                if (kind == Toasts::Fail)
                    fails << text;
            });
    }
    void TearDown() override
    {
        // vm is declared before screen, so plain member destruction would take screen away first
        // while vm is still bound to it. Resetting vm here keeps the order right.
        vm.reset();
        ServicesTest::TearDown();
    }

    FakeAppService &service = centreService();
    AppUserDatabaseEffects effects;
    AppMasterEnv env;
    ManualScheduler clock;
    GoodsModel *goods = nullptr;
    HelpCenterModel *help = nullptr;
    NoticeManageModel *notices = nullptr;
    TaskModel *tasks = nullptr;
    std::unique_ptr<CentreVm> vm;
    ScreenHost screen;
    QObject toastContext;
    QStringList fails;
};

TEST_F(UserCentreModelsTest, AnExchangeAnswersTheNewBalanceOnlyWhenTheAnswerHasOne)
{
    service.ok("/primary/prop/exchange", Json {{"ling", 70}});
    EXPECT_EQ(waitFor(goods->exchangeGoods(QStringLiteral("CloudSize"), 3)), std::optional<qint64>(70));
    // The id and the count travel in the body under these keys, the count as a number.
    EXPECT_EQ(service.body("/primary/prop/exchange"), (Json {{"id", "CloudSize"}, {"count", 3}}));

    // A successful answer without "ling" gives no balance and no toast. The failed call below also
    // gives nullopt, so the toast is what tells the two apart.
    service.ok("/primary/prop/exchange", Json::object());
    EXPECT_EQ(waitFor(goods->exchangeGoods(QStringLiteral("CloudSize"), 1)), std::nullopt);
    EXPECT_TRUE(fails.isEmpty());

    service.fail("/primary/prop/exchange", 1401, "灵石不足");
    EXPECT_EQ(waitFor(goods->exchangeGoods(QStringLiteral("CloudSize"), 1)), std::nullopt);
    EXPECT_EQ(fails, QStringList {QStringLiteral("灵石不足")});
    // One waiting dialog for each of the three exchanges, the failed one included.
    EXPECT_EQ(screen.waitingShown, 3);
}

TEST_F(UserCentreModelsTest, AFailedHelpSectionIsAnEmptyListAfterItsToast)
{
    service.fail("/issue", 500, "服务繁忙");
    // The caller gets an empty list and no exception, so it cannot tell a failure from a section
    // without entries by the result alone.
    EXPECT_TRUE(waitFor(help->helpIssues(HelpIssue::write)).empty());
    EXPECT_EQ(fails, QStringList {QStringLiteral("服务繁忙")});
    EXPECT_EQ(service.body("/issue")["section"], "write");
}

TEST_F(UserCentreModelsTest, NoticeKindsTravelInListOrderAndAFetchClearsTheUnreadCount)
{
    service.ok("/primary/notice/list", Json {{"next", false}, {"data", Json::array()}});
    // Sets a count above zero first, otherwise the zero after the fetch would prove nothing.
    NoticeCenter::instance().receiveNoticeCnt(3);
    ASSERT_EQ(NoticeCenter::instance().count(), 3);
    const auto list = waitFor(notices->getNoticeList(2, {NoticeType::spelling, NoticeType::system}));
    ASSERT_TRUE(list.has_value());
    // The kinds are joined with a semicolon in the order of the list, not sorted.
    EXPECT_EQ(service.body("/primary/notice/list"), (Json {{"page", 2}, {"type", "spelling;system"}}));
    EXPECT_EQ(NoticeCenter::instance().count(), 0);
    // No waiting dialog for the list.
    EXPECT_EQ(screen.waitingShown, 0);

    // No kinds give an empty text, and a single kind has no separator.
    EXPECT_EQ(NoticeManageModel::kindText({}), QString());
    EXPECT_EQ(NoticeManageModel::kindText({NoticeType::activity}), QStringLiteral("activity"));

    NoticeCenter::instance().receiveNoticeCnt(2);
    service.fail("/primary/notice/list", 500, "列表获取失败");
    EXPECT_EQ(waitFor(notices->getNoticeList(1, {})), std::nullopt);
    EXPECT_EQ(fails, QStringList {QStringLiteral("列表获取失败")});
    // A failed fetch leaves the count as it was, so unread notices are not lost from view.
    EXPECT_EQ(NoticeCenter::instance().count(), 2);
    // The notice centre is a single instance, so the 2 left over would reach later tests.
    NoticeCenter::instance().clean();
}

TEST_F(UserCentreModelsTest, AFailedTaskBarIsNoneAfterItsToast)
{
    service.fail("/primary/task/taskbar", 500, "任务服务繁忙");
    // Unlike the help section, a failure here is nullopt and so differs from an empty task list.
    EXPECT_EQ(waitFor(tasks->taskList()), std::nullopt);
    EXPECT_EQ(fails, QStringList {QStringLiteral("任务服务繁忙")});
}

// One goods kind with the id it travels under and the texts and flags expected for it.
struct GoodsKindCase
{
    const char *name;
    QString id;
    GoodsType type;
    QString title;
    QString unit;
    // Does not follow from the unit: the cloud space is counted in "个月" and still has false here.
    bool time;
    // Whether countTypeDesc gives any text. The wording itself is not checked.
    bool noted;
};

class GoodsTypeTest : public ::testing::TestWithParam<GoodsKindCase>
{
};

TEST_P(GoodsTypeTest, AGoodsIdGivesItsKindWithNameUnitAndNotes)
{
    const GoodsKindCase &c = GetParam();
    const GoodsType type = GoodsTypes::parse(c.id);
    EXPECT_EQ(type, c.type);
    // Goes back from the type to the id, so parse() and id() must agree on the exact spelling.
    EXPECT_EQ(GoodsTypes::id(type), c.id);
    EXPECT_EQ(GoodsTypes::name(type), c.title);
    EXPECT_EQ(GoodsTypes::unit(type), c.unit);
    EXPECT_EQ(GoodsTypes::isTimeType(type), c.time);
    EXPECT_EQ(!GoodsTypes::countTypeDesc(type).isEmpty(), c.noted);
    // The second description belongs to historyCount alone; for the other kinds in the table it
    // must be empty.
    EXPECT_EQ(!GoodsTypes::secondDesc(type).isEmpty(), type == GoodsType::historyCount);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodsTypeTest,
    ::testing::Values(GoodsKindCase {"vip", QStringLiteral("VipMouth"), GoodsType::vipMouth,
                          QStringLiteral("高级会员月卡"), QStringLiteral("份"), true, false},
        GoodsKindCase {"say", QStringLiteral("SayText"), GoodsType::sayText, QStringLiteral("语音朗读"),
            QStringLiteral("天"), true, false},
        GoodsKindCase {"noise", QStringLiteral("WhiteNoise"), GoodsType::whiteNoise,
            QStringLiteral("环境音效"), QStringLiteral("天"), true, false},
        GoodsKindCase {"cloud", QStringLiteral("CloudSize"), GoodsType::cloudSize, QStringLiteral("云空间"),
            QStringLiteral("个月"), false, true},
        GoodsKindCase {"devices", QStringLiteral("DeviceCount"), GoodsType::deviceCount,
            QStringLiteral("登录设备"), QStringLiteral("个月"), false, true},
        GoodsKindCase {"history", QStringLiteral("HistoryCount"), GoodsType::historyCount,
            QStringLiteral("历史版本"), QStringLiteral("个月"), false, true}),
    testkit::CaseName());

TEST(GoodsTypeParse, AnUnknownOrDifferentlyCasedIdIsRefused)
{
    // "Vip" is only the start of a known id, "cloudsize" differs from "CloudSize" in case alone,
    // and the last one is empty. Matching is therefore exact, with no fallback kind.
    for (const QString &id : {QStringLiteral("Vip"), QStringLiteral("cloudsize"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        try {
            GoodsTypes::parse(id);
            // Reached only if parse() accepts the id. Without this line, a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "parsed";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("未知类型"));
        }
    }
}

} // namespace
