/*
 * Runs the view models behind the user centre's list pages against a fake app service and checks
 * what they show, send and store. The fixture signs in an account with 100 灵石 before a test; the
 * test then scripts the service's answers, starts a view model on a ScreenHost and waits for its
 * tasks. ScreenHost collects the values a page goes back with, while the inherited infos and fails
 * lists collect its messages. Answers must be scripted before the start or call that asks for
 * them. Account changes are put into Master first and then announced by an event, so the tests can
 * tell which events a page follows.
 */
#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/user/vm/about_us_view_vm.h"
#include "desktop/page/home/user/vm/device_manage_page_vm.h"
#include "desktop/page/home/user/vm/exchange_goods_view_vm.h"
#include "desktop/page/home/user/vm/help_desc_page_vm.h"
#include "desktop/page/home/user/vm/notice_info_view_vm.h"
#include "desktop/page/home/user/vm/stone_shop_view_vm.h"
#include "module/notice/notice_center.h"
#include "testkit/case_name.h"
#include "tool/device/devices.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "user_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The user centre's list pages, signed in, against the fake app service.
class CentrePagesTest : public UserFixture
{
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        // Devices may still be ready from an earlier test in the same process, so it is
        // initialised only when needed.
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(kv()));
        // The starting account has vipType 0, no bought slots and 100 灵石. Tests that need another
        // account sign in again over this one.
        signInAs(0, 0, 100);
    }

    // Sends the event and waits until the bus has delivered it (to everyone registered before).
    template<typename E> void deliver(E event)
    {
        bool heard = false;
        QObject context;
        // Listens before the send, so the event cannot pass unheard.
        auto cancel = E::registerEvent(&context, [&](const E &) { heard = true; });
        EventBus::instance().send(std::move(event));
        // ASSERT_TRUE needs a function that returns void, and on a timeout it leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return heard; }));
        cancel();
    }

    // Replaces the signed-in account, with the same uid and tokens each time. It ends by resetting
    // the fake service, so call it before scripting answers or counting requests.
    void signInAs(qint64 vipType, qint64 deviceCount, qint64 ling)
    {
        AccountPo user;
        user.uid = 55;
        user.token = QString::fromStdString(longToken('C'));
        user.sToken = QStringLiteral("short-token-55");
        user.vipType = vipType;
        user.deviceCount = deviceCount;
        user.ling = ling;
        waitFor(Master::login(user));
        service().reset();
    }

    // Builds one entry of the notice answer. Without a link the field is sent as JSON null, like
    // the cover, and the content carries markup so that a test can see it arrive unchanged. The
    // time needs the LL, as 1700000000000 does not fit in 32 bits.
    static Json notice(const std::string &title, const Json &link = nullptr)
    {
        return Json {{"title", title}, {"content", "<b>正文</b>"}, {"time", 1700000000000LL},
            {"cover", nullptr}, {"link", link}};
    }

    // As members of the fixture these outlive the view models, which are locals of the test bodies
    // and are handed references to them.
    ScreenHost screen;
    ManualScheduler clock;
};

// One membership level with its bought slots, and the quota and membership flag expected for it.
// The name labels the generated test.
struct QuotaCase
{
    const char *name;
    qint64 vipType;
    qint64 deviceCount;
    qint64 total;
    bool vip;
};

// Takes the parameter through WithParamInterface because CentrePagesTest already derives from
// gtest's Test; TestWithParam would bring in that base a second time.
class DeviceQuotaTest
    : public CentrePagesTest
    , public ::testing::WithParamInterface<QuotaCase>
{
};

// Signs in before the view model starts, as the quota is not recomputed on a plain login.
// canRename() is static, so it has to answer from the signed-in account and not from this view
// model.
TEST_P(DeviceQuotaTest, TheQuotaIsTheLevelsNumberPlusTheBoughtSlots)
{
    const QuotaCase &c = GetParam();
    signInAs(c.vipType, c.deviceCount, 0);
    DeviceManagePageVm vm(clock);
    start(vm, screen);
    EXPECT_EQ(vm.deviceTotal(), c.total);
    EXPECT_EQ(vm.isVip(), c.vip);
    EXPECT_EQ(DeviceManagePageVm::canRename(), c.vip);
    vm.dispose();
}

// The first case is 2 for the level plus 1 bought slot, giving 3. The other two have no bought
// slots, so 5 and 10 are the levels' own numbers. Membership counts from vipType 2 here; vipType 1
// is still expected to be false.
INSTANTIATE_TEST_SUITE_P(Levels, DeviceQuotaTest,
    ::testing::Values(QuotaCase {"free_with_one_slot", 1, 1, 3, false}, QuotaCase {"advance", 2, 0, 5, true},
        QuotaCase {"profession", 3, 0, 10, true}),
    testkit::CaseName());

TEST_F(CentrePagesTest, DevicesAreSortedOnlineFirstAndFollowTheirEventsUntilDisposed)
{
    // This machine's row needs the real device id, since isCurrent() is asked about it below. The
    // rows are sent with status 2, 0, 1 and must come out as 0, 1, 2, which puts this machine
    // first.
    const std::string self = Devices::get().deviceId().toStdString();
    service().ok("/primary/device/list",
        Json::array({{{"id", "a"}, {"name", "旧电脑"}, {"status", 2}, {"platform", 3}},
            {{"id", self}, {"name", "本机"}, {"status", 0}, {"platform", 3}},
            {{"id", "c"}, {"name", "手机"}, {"status", 1}, {"platform", 1}}}));
    DeviceManagePageVm vm(clock);
    start(vm, screen);
    waitFor(vm.loadDeviceList());
    ASSERT_EQ(vm.devices().size(), 3u);
    EXPECT_EQ(vm.devices()[0].status, 0);
    EXPECT_EQ(vm.devices()[1].status, 1);
    EXPECT_EQ(vm.devices()[2].status, 2);
    EXPECT_TRUE(DeviceManagePageVm::isCurrent(vm.devices()[0]));

    // A wallet event changes nothing; a membership event recomputes the quota.
    AccountPo user = Master::account();
    // After this login Master already holds vipType 3, yet the quota stays at the 2 of the
    // starting account until the member event arrives and makes it 10.
    user.vipType = 3;
    waitFor(Master::login(user));
    deliver(EventMasterInfo(EventMasterInfo::wallet));
    EXPECT_EQ(vm.deviceTotal(), 2);
    deliver(EventMasterInfo(EventMasterInfo::member));
    EXPECT_EQ(vm.deviceTotal(), 10);

    // Counts from here, because the list has already been requested above; one device event must
    // add exactly one request.
    const size_t before = service().count("/primary/device/list");
    deliver(EventDeviceStatus());
    ASSERT_TRUE(waitUntil([&] { return service().count("/primary/device/list") == before + 1; }));
    // After dispose() the same event must cause no further request. deliver() returns once the bus
    // has handed the event out, so the count is not read before that.
    vm.dispose();
    deliver(EventDeviceStatus());
    EXPECT_EQ(service().count("/primary/device/list"), before + 1);
}

TEST_F(CentrePagesTest, NoticesNarrowToActivityAndPageOnlyWhileMoreExist)
{
    // No load is called here: start() itself must fetch page 1, with an empty type standing for
    // the unfiltered list.
    service().ok(
        "/primary/notice/list", {{"next", true}, {"data", Json::array({notice("一"), notice("二")})}});
    NoticeInfoViewVm vm(clock);
    start(vm, screen);
    ASSERT_TRUE(waitUntil([&] { return vm.noticeList().size() == 2; }));
    EXPECT_EQ(service().body("/primary/notice/list"), (Json {{"page", 1}, {"type", ""}}));
    EXPECT_EQ(vm.noticeList()[0].content, QStringLiteral("<b>正文</b>")) << "kept as text";

    // The second page is appended, so 2 + 1 gives 3 notices, and its "next" value turns hasNext()
    // off.
    service().ok("/primary/notice/list",
        {{"next", false}, {"data", Json::array({notice("三", "zerapond://web?url=x")})}});
    waitFor(vm.loadMoreNoticeList());
    EXPECT_EQ(vm.noticeList().size(), 3u);
    EXPECT_FALSE(vm.hasNext());
    EXPECT_EQ(service().body("/primary/notice/list")["page"], 2);

    // Changing the filter starts over at page 1 and replaces the list, so the three old notices
    // must be gone after an empty answer. A second toggle goes back to the empty type.
    service().ok("/primary/notice/list", {{"next", false}, {"data", Json::array()}});
    waitFor(vm.toggleFilter());
    EXPECT_EQ(service().body("/primary/notice/list"), (Json {{"page", 1}, {"type", "activity"}}));
    EXPECT_TRUE(vm.noticeList().empty());
    waitFor(vm.toggleFilter());
    EXPECT_EQ(service().body("/primary/notice/list")["type"], "");

    // A failed load shows the service's own message, and shows it once.
    service().fail("/primary/notice/list", 500, "通知服务繁忙");
    waitFor(vm.getNoticeList());
    EXPECT_EQ(fails, QStringList {QStringLiteral("通知服务繁忙")});
}

TEST_F(CentrePagesTest, HelpCategoriesAskTheirOwnSectionsWithoutAToken)
{
    const auto &types = HelpDescPageVm::helpTypes();
    ASSERT_EQ(types.size(), 5);
    // In the order of helpTypes(), as the loop below pairs the two by index. The size check above
    // keeps that index within these five.
    const std::vector<std::string> sections {"basic", "write", "member", "task", "spelling"};
    service().ok("/issue", Json::array({{{"question", "怎么码字"}, {"answer", "打开书"}}}));
    HelpDescPageVm vm(clock);
    start(vm, screen);
    waitFor(vm.issues(HelpIssue::common));
    ASSERT_EQ(vm.questions().size(), 1u);
    // The service sent the bare question; the "Q：" in front is added on this side.
    EXPECT_EQ(vm.questions()[0].question, QStringLiteral("Q：怎么码字"));
    for (int i = 0; i < types.size(); ++i) {
        waitFor(vm.issues(types[i].issue));
        EXPECT_EQ(service().body("/issue")["section"], sections[size_t(i)]);
    }
    // The fixture's account does have a token, so its absence from these requests is not just the
    // result of being signed out.
    for (const auto &request : service().requests("/issue"))
        EXPECT_EQ(request.headers.count("Token"), 0u);
}

TEST_F(CentrePagesTest, TheExchangeStaysWithinTheStockAndTheBalance)
{
    service().ok("/primary/prop/info",
        {{"id", "HistoryCount"}, {"name", "历史版本"}, {"count", 2}, {"ling", 30}, {"currentTitle", "当前"},
            {"currentValue", "5条"}, {"unit", "个月"}});
    ExchangeGoodsViewVm vm(GoodsType::historyCount, clock);
    start(vm, screen);
    ASSERT_TRUE(waitUntil([&] { return vm.goodsInfo().has_value(); }));
    EXPECT_EQ(service().body("/primary/prop/info"), (Json {{"id", "HistoryCount"}}));
    EXPECT_FALSE(vm.isTimeType());
    EXPECT_FALSE(vm.secondCountTypeDesc().isEmpty());
    // The count starts at 1, so reducing it is refused with a message. The first add reaches the
    // stock of 2, and the second is refused and leaves it there. The total is then 2 × 30 = 60.
    vm.reduceCount();
    EXPECT_EQ(infos, QStringList {QStringLiteral("已经不能再少啦!")});
    vm.addCount();
    vm.addCount();
    EXPECT_EQ(vm.count(), 2);
    EXPECT_EQ(infos.last(), QStringLiteral("已经不能再多啦!"));
    EXPECT_EQ(vm.total(), 60);
    EXPECT_EQ(vm.countText(), QStringLiteral("2个月"));

    // 100 灵石 in the account: 60 may be spent once; the answer's balance follows.
    service().ok("/primary/prop/exchange", {{"ling", 40}}, 200);
    // Both answers give 40, which is 100 − 60, so the final balance is the same whichever of them
    // is applied last.
    service().ok("/primary/user/info", {{"wallet", {{"ling", 40}}}});
    // QCoro tasks start running when called, so the first exchange is under way when the second is
    // made. Waiting for the first before making the second would test a later press instead of a
    // double one.
    auto first = vm.exchangeGoods();
    auto second = vm.exchangeGoods();
    waitFor(std::move(first));
    waitFor(std::move(second));
    EXPECT_EQ(service().count("/primary/prop/exchange"), 1u) << "a second press while it runs spends nothing";
    EXPECT_EQ(service().body("/primary/prop/exchange"), (Json {{"id", "HistoryCount"}, {"count", 2}}));
    EXPECT_EQ(infos.last(), QStringLiteral("兑换历史版本成功！"));
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::ling(), 40);
}

TEST_F(CentrePagesTest, AnAcceptedExchangeWithoutABalanceIsNotSpentAgain)
{
    service().ok("/primary/prop/info",
        {{"id", "SayText"}, {"name", "语音朗读"}, {"count", 5}, {"ling", 2}, {"unit", "天"}});
    ExchangeGoodsViewVm vm(GoodsType::sayText, clock);
    start(vm, screen);
    ASSERT_TRUE(waitUntil([&] { return vm.goodsInfo().has_value(); }));

    // The service took the 灵石 but named no new balance: the wallet says what is left.
    service().ok("/primary/prop/exchange", Json::object());
    // One unit at 2 灵石 leaves 100 − 2 = 98. The exchange answer is an empty object, so that number
    // can only come from this one.
    service().ok("/primary/user/info", {{"wallet", {{"ling", 98}}}});
    waitFor(vm.exchangeGoods());
    // Unlike the double press in the test before, this call comes after the first has finished. It
    // must still send nothing, show no second message and not go back again.
    waitFor(vm.exchangeGoods());
    EXPECT_EQ(service().count("/primary/prop/exchange"), 1u)
        << "the author pressed again after it was bought";
    EXPECT_EQ(infos, QStringList {QStringLiteral("兑换语音朗读成功！")});
    EXPECT_EQ(screen.backs, QList<QVariant> {true});
    EXPECT_EQ(Master::ling(), 98);

    // A refused exchange spends nothing and may be tried again.
    ExchangeGoodsViewVm again(GoodsType::sayText, clock);
    // A host of its own keeps this page's back results apart from the true already recorded in
    // screen.
    ScreenHost againScreen;
    start(again, againScreen);
    ASSERT_TRUE(waitUntil([&] { return again.goodsInfo().has_value(); }));
    service().fail("/primary/prop/exchange", 1401, "灵石不足");
    waitFor(again.exchangeGoods());
    waitFor(again.exchangeGoods());
    // One accepted exchange from before plus two refused ones: a refusal must not block the next
    // try.
    EXPECT_EQ(service().count("/primary/prop/exchange"), 3u);
    EXPECT_TRUE(againScreen.backs.isEmpty());
}

TEST_F(CentrePagesTest, NotEnoughStonesSendNothingAndNoDetailClosesTheDialog)
{
    // 10 灵石 is less than the price of a single unit, 30.
    signInAs(0, 0, 10);
    service().ok("/primary/prop/info",
        {{"id", "CloudSize"}, {"name", "云空间"}, {"count", -1}, {"ling", 30}, {"unit", "个月"},
            {"exchanged",
                Json::array({{{"name", "云空间1G"}, {"create", "2026.1.1"}, {"expire", "2026.2.1"}}})}});
    ExchangeGoodsViewVm vm(GoodsType::cloudSize, clock);
    start(vm, screen);
    // Also ends on a failure message, so that a detail which cannot be read is reported with its
    // reason by the next check instead of as a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return vm.goodsInfo().has_value() || !fails.isEmpty(); }));
    ASSERT_TRUE(vm.goodsInfo().has_value()) << fails.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(vm.goodsInfo()->exchanged->size(), 1u);
    // A stock of -1 sets no upper limit, so five adds take the count from 1 to 6.
    for (int i = 0; i < 5; ++i)
        vm.addCount();
    EXPECT_EQ(vm.count(), 6) << "no limit";
    // 6 × 30 = 180 against a balance of 10: the refusal is made on this side, before any request
    // is sent.
    waitFor(vm.exchangeGoods());
    EXPECT_EQ(fails, QStringList {QStringLiteral("余额不够，请先获取灵石！")});
    EXPECT_EQ(service().count("/primary/prop/exchange"), 0u);

    // Without its detail the page closes by itself and shows its own text rather than the
    // service's. isTimeType() still answers, as it goes by the goods type given at construction.
    service().fail("/primary/prop/info", 404, "商品不存在");
    ExchangeGoodsViewVm missing(GoodsType::sayText, clock);
    ScreenHost missingScreen;
    start(missing, missingScreen);
    ASSERT_TRUE(waitUntil([&] { return !missingScreen.backs.isEmpty(); }));
    EXPECT_EQ(fails.last(), QStringLiteral("商品信息查询异常"));
    EXPECT_TRUE(missing.isTimeType());
}

TEST_F(CentrePagesTest, TheShopBalanceFollowsOnlyWalletEvents)
{
    // The answer holds no wallet, so the balances below come from the account: 100 from the
    // sign-in, then 70 from updateLing().
    service().ok("/primary/user/info", Json::object());
    StoneShopViewVm vm;
    start(vm, screen);
    EXPECT_EQ(vm.balance(), 100);
    Master::updateLing(70);
    ASSERT_TRUE(waitUntil([&] { return vm.balance() == 70; }));
    // The account now says 20, but the shop must keep 70, because neither this login nor the full
    // refresh event counts as a wallet event for it.
    AccountPo user = Master::account();
    user.ling = 20;
    waitFor(Master::login(user));
    deliver(EventMasterInfo(EventMasterInfo::all));
    EXPECT_EQ(vm.balance(), 70) << "a full refresh (-1) is not a wallet event";
    vm.dispose();
}

TEST_F(CentrePagesTest, AppOnlyTasksCountAsDoneAndAMissingListKeepsItsColumn)
{
    service().ok("/primary/user/info", Json::object());
    // Only the daily list is sent. The main list is left out altogether, and that must give an
    // empty column, not a failed load.
    service().ok("/primary/task/taskbar",
        {{"daily",
            Json::array({{{"name", "码字500"}, {"ling", 5}, {"limit", 2}, {"icon", ""}, {"link", ""},
                             {"completed", false}},
                {{"name", "分享"}, {"ling", 3}, {"limit", 1}, {"icon", ""}, {"link", ""},
                    {"completed", false}}})}});
    DayTaskViewVm vm(clock);
    start(vm, screen);
    ASSERT_TRUE(waitUntil([&] { return vm.dailyTasks().size() == 2 || !fails.isEmpty(); }))
        << fails.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(vm.dailyTasks().size(), 2u) << fails.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(vm.mainTasks().empty());
    EXPECT_EQ(DayTaskViewVm::statusText(vm.dailyTasks()[0]), QStringLiteral("未完成"));
    EXPECT_EQ(DayTaskViewVm::limitText(vm.dailyTasks()[0]), QStringLiteral("PC专享"));
    // Both tasks were sent as not completed. The view model itself marks 分享 as done, with its own
    // status text, while 码字500 stays open.
    EXPECT_TRUE(vm.dailyTasks()[1].completed);
    EXPECT_EQ(DayTaskViewVm::statusText(vm.dailyTasks()[1]), QStringLiteral("限APP端"));
    EXPECT_EQ(DayTaskViewVm::limitText(vm.dailyTasks()[1]), QStringLiteral("APP专享"));

    // A failed reload gives two messages, the service's and then the page's own, and leaves the
    // two tasks loaded before in place.
    service().fail("/primary/task/taskbar", 500, "任务服务繁忙");
    waitFor(vm.getTaskList());
    EXPECT_EQ(fails, (QStringList {QStringLiteral("任务服务繁忙"), QStringLiteral("任务获取失败！")}));
    EXPECT_EQ(vm.dailyTasks().size(), 2u);
}

// The about page's tools, with the actions watched.
class AboutToolsTest : public CentrePagesTest
{
protected:
    // Actions that only note in ran that they were called, so the page's tools can be run without
    // touching cloud or writing data. Each finishes without suspending, so its entry is there as
    // soon as the call returns.
    AboutUsViewVm::Actions watched()
    {
        AboutUsViewVm::Actions actions;
        actions.optimizeCloudSpace = [this]() -> QCoro::Task<> {
            ran << QStringLiteral("optimize");
            co_return;
        };
        actions.uploadAllowOverwrite = [this](qint64 sequence) -> QCoro::Task<> {
            ran << QStringLiteral("overwrite ") + QString::number(sequence);
            co_return;
        };
        actions.cleanUnEntity = [this]() -> QCoro::Task<> {
            ran << QStringLiteral("clean");
            co_return;
        };
        actions.swipeWriteData = [this]() -> QCoro::Task<> {
            ran << QStringLiteral("wipe");
            co_return;
        };
        // Notes the title and the bare file name, leaving the folder out, and reports success. The
        // strings are taken by value, so the coroutine holds its own copies.
        actions.share = [this](QString title, QString path) -> QCoro::Task<bool> {
            ran << title + QLatin1Char(' ') + QFileInfo(path).fileName();
            co_return true;
        };
        return actions;
    }
    // One entry for each action called, in call order, such as "overwrite 12".
    QStringList ran;
};

TEST_F(AboutToolsTest, TheSequenceMustBeAWholeNumberOfOneOrMore)
{
    AboutUsViewVm vm(watched());
    start(vm, screen);
    // Not a number, zero, negative and empty: each must return false and add one message, hence
    // the four equal entries expected below.
    for (const QString &text :
        {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-3"), QString()}) {
        EXPECT_FALSE(waitFor(vm.runTool(AboutUsViewVm::overwriteName, text))) << text.toStdString();
    }
    EXPECT_EQ(infos, QStringList(4, QStringLiteral("无效同步序列")));
    EXPECT_TRUE(waitFor(vm.runTool(AboutUsViewVm::overwriteName, QStringLiteral("12"))));
    // A single entry also proves that none of the four refused texts reached the action.
    EXPECT_EQ(ran, QStringList {QStringLiteral("overwrite 12")});
    // The fourth tool's label offers the opposite of the current debug state, which is passed in
    // as the flag.
    EXPECT_EQ(AboutUsViewVm::toolNames(false)[3], QStringLiteral("开启调试模式"));
    EXPECT_EQ(AboutUsViewVm::toolNames(true)[3], QStringLiteral("关闭调试模式"));
}

TEST_F(AboutToolsTest, TheInformationNamesTheFoldersAndTheLogIsExported)
{
    const QString info = AboutUsViewVm::appInfoText();
    for (const QString &line : {QStringLiteral("版本号：v"), QStringLiteral("设备号："),
             QStringLiteral("数据目录："), QStringLiteral("缓存目录："), QStringLiteral("安装目录："),
             QStringLiteral("用户数据库："), QStringLiteral("创作数据库："), QStringLiteral("数据库版本：")})
        EXPECT_TRUE(info.contains(line)) << line.toStdString();
    EXPECT_TRUE(info.endsWith(QLatin1Char('\n')));
    // The databases' lines name the files the stores opened.
    const auto lineAfter = [&info](const QString &label) {
        for (const QString &line : info.split(QLatin1Char('\n'))) {
            if (line.startsWith(label))
                return line.mid(label.size());
        }
        return QString();
    };
    const QString userDb = lineAfter(QStringLiteral("用户数据库："));
    EXPECT_EQ(userDb, UserDatabase::instance().dbPath());
    EXPECT_TRUE(QFileInfo::exists(userDb)) << userDb.toStdString();
    const QString writerDb = lineAfter(QStringLiteral("创作数据库："));
    EXPECT_EQ(writerDb, WriterDatabaseUi::db().dbPath());
    EXPECT_TRUE(QFileInfo::exists(writerDb)) << writerDb.toStdString();
    AboutUsViewVm vm(watched());
    start(vm, screen);
    // Written first so that there is a log line from today to export.
    CommonLog::logInfo(QStringLiteral("a line for today's file"));
    waitFor(vm.exportLog());
    // One entry means the file got as far as the share action; if not, the messages shown on the
    // way are printed.
    ASSERT_EQ(ran.size(), 1) << infos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ran.first().startsWith(QStringLiteral("导出日志文件 ")));
}

} // namespace
