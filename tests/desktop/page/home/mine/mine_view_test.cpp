#include "data/api/api_wrapper.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/setting/theme_style_view.h"
#include "mine_fixture.h"
#include "module/account/master_api_account.h"
#include "testkit/app_service/fake_app_service.h"
#include "testkit/case_name.h"
#include "tool/app/app_services.h"
#include "tool/event/event_bus.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The app service that the program's REST client talks to for the whole run.
FakeAppService &mineAppService()
{
    static auto *service = new FakeAppService;
    return *service;
}

class MineViewTest : public StatisticsFixture
{
protected:
    static void SetUpTestSuite()
    {
        if (ApiWrapper::isInstalled())
            return;
        qputenv("CORVANE_APP_HOST", mineAppService().base().toUtf8());
        MasterApiAccount::installApi();
    }

    void SetUp() override
    {
        StatisticsFixture::SetUp();
        mineAppService().reset();
        _gotoLogin = AppServices::instance().gotoLogin.function();
        _showSyncCloud = AppServices::instance().showSyncCloudDialog.function();
        AppServices::instance().gotoLogin = [this] { ++signIns; };
        AppServices::instance().showSyncCloudDialog = [this] { ++syncSpaces; };
    }
    void TearDown() override
    {
        delete view;
        AppServices::instance().gotoLogin = _gotoLogin;
        AppServices::instance().showSyncCloudDialog = _showSyncCloud;
        StatisticsFixture::TearDown();
    }

    // The account of the case: the guest, an account whose login ended, or a signed-in one.
    void account(qint64 id, bool signedIn, qint64 vip = 1)
    {
        master.release();
        master.makeCurrent(path(QStringLiteral("account")), id, signedIn);
        Member member;
        member.vipType = vip;
        Master::onFillMember(member);
    }

    void open()
    {
        view = new MineView([] { return new MineViewVm(&syncManager()); }, window->window);
        view->setGeometry(window->window->rect());
        view->show();
        view->start();
        settle();
    }

    MineView *view = nullptr;
    int signIns = 0;
    int syncSpaces = 0;

private:
    std::function<void()> _gotoLogin;
    std::function<void()> _showSyncCloud;
};

struct AccountCase
{
    const char *name;
    qint64 uid;
    bool signedIn;
    bool header;
    QString title;
    QString subtitle;
    QString button;
    bool card;
    QStringList rows;
    // The rows that open the sign-in window.
    QStringList signIn;
    MineRightView pane;
};

class MineAccountTest
    : public MineViewTest
    , public ::testing::WithParamInterface<AccountCase>
{
};

const QStringList allRows {QStringLiteral("个人资料"), QStringLiteral("会员中心"),
    QStringLiteral("账号与安全"), QStringLiteral("个性化设置"), QStringLiteral("解救好友"),
    QStringLiteral("清除缓存"), QStringLiteral("检查更新"), QStringLiteral("关于墨岚")};

QStringList without(QStringList rows, const QString &row)
{
    rows.removeAll(row);
    return rows;
}

} // namespace

// The column follows the account: the guest and an account whose login ended get the header and the
// sign-in window from the account rows; a signed-in account gets the cloud card, the membership row
// and its profile in the pane.
TEST_P(MineAccountTest, TheColumnFollowsTheAccount)
{
    const AccountCase &c = GetParam();
    account(c.uid, c.signedIn, 2);
    open();
    EXPECT_EQ(!view->header()->isHidden(), c.header);
    if (c.header) {
        EXPECT_EQ(view->headerTitle(), c.title);
        EXPECT_EQ(view->headerSubtitle(), c.subtitle);
        EXPECT_EQ(view->headerButton()->text(), c.button);
    }
    EXPECT_EQ(!view->cloudCard()->isHidden(), c.card);
    EXPECT_EQ(view->rowLabels(), c.rows);
    EXPECT_EQ(view->panelView(), c.pane);
    if (c.card) {
        EXPECT_EQ(view->row(QStringLiteral("会员中心"))->value(), QStringLiteral("高级会员"));
    }

    for (const QString &label : c.signIn) {
        SCOPED_TRACE(label.toStdString());
        const int before = signIns;
        tap(view->row(label));
        EXPECT_EQ(signIns, before + 1);
        EXPECT_EQ(view->panelView(), c.pane) << "nothing shows in the pane";
    }
    if (c.header) {
        const int before = signIns;
        tap(view->header());
        tap(view->headerButton());
        EXPECT_EQ(signIns, before + 2);
    }
    tap(view->row(QStringLiteral("个性化设置")));
    EXPECT_EQ(view->panelView(), MineRightView::themeModel);
    EXPECT_NE(qobject_cast<ThemeStyleView *>(view->panel()), nullptr);
    tap(view->row(QStringLiteral("关于墨岚")));
    EXPECT_EQ(view->panelView(), MineRightView::aboutUs);
    // A sign-out elsewhere returns the pane to its picture.
    EventBus::instance().send(MineRightChangeEvent(MineRightView::accountBind));
    ASSERT_TRUE(waitUntil([&] { return view->panelView() == MineRightView::empty; }));
    EXPECT_NE(view->panel()->findChild<QWidget *>(QStringLiteral("logoEmpty")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Mine, MineAccountTest,
    ::testing::Values(
        AccountCase {"guest", 0, false, true, QStringLiteral("单机模式·未登录"),
            QStringLiteral("未登录状态下可单机创作"), QStringLiteral("登录&注册"), false,
            without(allRows, QStringLiteral("会员中心")),
            {QStringLiteral("个人资料"), QStringLiteral("账号与安全"), QStringLiteral("解救好友")},
            MineRightView::empty},
        AccountCase {"loginEnded", 5, false, true, QString(), QStringLiteral("当前设备已离线，无法云同步"),
            QStringLiteral("重新登录"), false, without(allRows, QStringLiteral("会员中心")),
            {QStringLiteral("个人资料"), QStringLiteral("账号与安全"), QStringLiteral("解救好友")},
            MineRightView::empty},
        AccountCase {"signedIn", 5, true, false, {}, {}, {}, true, allRows, {}, MineRightView::userInfo}),
    testkit::CaseName());

// The cloud card: the used and total sizes without blanks, a bar in the error colour once full and
// empty for a total of 0.
TEST_F(MineViewTest, CloudTextAndBar)
{
    EXPECT_EQ(MineViewVm::cloudText(13107200, 1073741824), QStringLiteral("12.5M/1G"));
    EXPECT_EQ(MineViewVm::cloudText(0, 0), QStringLiteral("0B/0B"));
    account(5, true);
    open();
    // The statistics of this engine: nothing used of the free level's 100 MB.
    ASSERT_TRUE(waitUntil([&] { return view->cloudText() == QStringLiteral("0B/100M"); }));
    EXPECT_EQ(view->cloudBarRatio(), 0.0);
    tap(view->cloudCard());
    EXPECT_EQ(syncSpaces, 1);
    // A sign-out elsewhere: no card, the header again.
    master.release();
    master.makeCurrent(path(QStringLiteral("account")), 0, false);
    EventBus::instance().send(EventMasterInfo(EventMasterInfo::all));
    ASSERT_TRUE(waitUntil([&] { return view->cloudCard()->isHidden(); }));
    EXPECT_EQ(view->vm()->cloudSizeText(), QStringLiteral("0/0M"));
    EXPECT_EQ(view->headerTitle(), QStringLiteral("单机模式·未登录"));
}

// Clearing the caches empties the cache folder, the log folder and the cached settings, says so and
// counts again; the count runs again each time the tab shows.
TEST_F(MineViewTest, ClearingTheCaches)
{
    const auto write = [](const QString &file, int size) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray(size, 'x'));
    };
    write(QDir(storage().cacheDir()).filePath(QStringLiteral("lifecycle/a")), 2048);
    write(QDir(storage().dataDir()).filePath(QStringLiteral("log/old.txt")), 1024);
    waitFor(kv().setString(QStringLiteral("cache:answer"), QStringLiteral("x")));
    waitFor(kv().setString(QStringLiteral("kept"), QStringLiteral("y")));
    open();
    ASSERT_TRUE(waitUntil([&] { return !view->row(QStringLiteral("清除缓存"))->value().isEmpty(); }));
    const QString before = view->row(QStringLiteral("清除缓存"))->value();
    EXPECT_NE(before, QStringLiteral("0 B"));

    waitFor(view->vm()->clearCache());
    EXPECT_EQ(toasts.last(), QStringLiteral("缓存清理完成"));
    EXPECT_FALSE(QFile::exists(QDir(storage().cacheDir()).filePath(QStringLiteral("lifecycle/a"))));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("cache:answer")));
    EXPECT_TRUE(kv().containsKey(QStringLiteral("kept")));
    EXPECT_NE(view->row(QStringLiteral("清除缓存"))->value(), before);

    write(QDir(storage().cacheDir()).filePath(QStringLiteral("b")), 4096);
    view->setTabVisible(false);
    EXPECT_FALSE(view->vm()->pageVisible().value());
    const QString cleared = view->row(QStringLiteral("清除缓存"))->value();
    view->setTabVisible(true);
    EXPECT_TRUE(view->vm()->pageVisible().value());
    ASSERT_TRUE(waitUntil([&] { return view->row(QStringLiteral("清除缓存"))->value() != cleared; }));
}

// "检查更新": a current version says so; a failed check shows the failure and no "latest" toast.
TEST_F(MineViewTest, CheckingForUpdates)
{
    open();
    mineAppService().fail("/version/check", 1310, "暂无新版本");
    waitFor(view->vm()->checkUpdate());
    EXPECT_EQ(toasts.last(), QStringLiteral("当前已是最新版本"));
    mineAppService().fail("/version/check", 500, "服务繁忙");
    toasts.clear();
    waitFor(view->vm()->checkUpdate());
    EXPECT_TRUE(toasts.contains(QStringLiteral("服务繁忙"))) << toasts.join(u'|').toStdString();
    EXPECT_FALSE(toasts.contains(QStringLiteral("当前已是最新版本")));
}
