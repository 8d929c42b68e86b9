#include "desktop/page/home/login/login_link.h"
#include "desktop/page/home/user/about_us_view.h"
#include "desktop/page/home/user/device_manage_page.h"
#include "desktop/page/home/user/exchange_goods_dialog.h"
#include "desktop/page/home/user/help_center_dialog.h"
#include "desktop/page/home/user/notice_info_dialog.h"
#include "desktop/page/home/user/stone_shop_dialog.h"
#include "testkit/hostile_server.h"
#include "testkit/peak_memory.h"
#include "testkit/picture_bytes.h"
#include "testkit/scoped_environment.h"
#include "tool/device/devices.h"
#include "tool/key/app_constants.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "user_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/display/app_image.h"
#include "widget/icon/icon_font.h"
#include "widget/list/list_pager.h"
#include "widget/scroll/pull_refresh_area.h"
#include "widget/window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The user centre's dialogs in a window of the test, signed in, against the fake app service.
class CentreDialogsTest : public UserFixture
{
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(kv()));
        AccountPo user;
        user.uid = 66;
        user.token = QString::fromStdString(longToken('D'));
        user.sToken = QStringLiteral("short-token-66");
        user.ling = 500;
        waitFor(Master::login(user));
        service().reset();
        service().ok("/primary/user/info", Json::object());
        window = std::make_unique<TestWindow>();
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        UserFixture::TearDown();
    }

    // The list scrolled to its end and the wheel turned down there once more.
    static void wheelAtEnd(QAbstractScrollArea *area, Qt::ScrollPhase phase)
    {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QPointF at(60, 60);
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(0, -30), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
    }
    static void touchpad(QWidget *viewport, int pixels, Qt::ScrollPhase phase)
    {
        const QPointF at(60, 30);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(0, pixels), QPoint(0, pixels * 4),
            Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }
    static Json pagedNotice(int page, int index)
    {
        return Json {{"title", "第" + std::to_string(page) + "页第" + std::to_string(index + 1) + "条"},
            {"content", "正文"}, {"time", 1700000000000LL}, {"cover", nullptr}, {"link", nullptr}};
    }
    std::vector<int> pagesAsked() const
    {
        std::vector<int> pages;
        for (size_t i = 0; i < service().count("/primary/notice/list"); ++i)
            pages.push_back(service().body("/primary/notice/list", int(i))["page"].get<int>());
        return pages;
    }

    std::unique_ptr<TestWindow> window;
};

// Three pages of three: the second is asked while the first does not fill the list, the rest as the
// author reaches the end; a page that failed is asked again only when the author asks, and not
// skipped.
TEST_F(CentreDialogsTest, NoticesLoadTheNextPageWhileTheListIsNotFullAndAtItsEnd)
{
    service().paged("/primary/notice/list", 3, 3, pagedNotice, {2});
    detachLogged(NoticeInfoDialog::showNotices(), QStringLiteral("test.notices"));
    auto *dialog = window->openDialog<NoticeInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->pager()->state() == ListPager::State::failed; }))
        << "page 2 is asked while page 1 does not fill the list";
    EXPECT_EQ(dialog->cards().size(), 3);
    EXPECT_EQ(dialog->footerLabel()->text(), QStringLiteral("加载失败"));
    EXPECT_TRUE(fails.contains(QStringLiteral("服务繁忙")));
    settleEvents();
    EXPECT_EQ(pagesAsked(), (std::vector<int> {1, 2})) << "a failed page is not asked again by itself";

    // The wheel turned down at the end: ready to load, and the page once the wheel rests.
    service().paged("/primary/notice/list", 3, 3, pagedNotice);
    wheelAtEnd(dialog->list(), Qt::NoScrollPhase);
    EXPECT_EQ(dialog->footerLabel()->text(), QStringLiteral("准备加载更多啦"));
    ASSERT_TRUE(waitUntil([&] { return dialog->cards().size() >= 6; }));
    for (int i = 0; i < 4 && dialog->pager()->state() != ListPager::State::noMore; ++i) {
        ASSERT_TRUE(waitUntil([&] { return dialog->pager()->state() != ListPager::State::loading; }));
        wheelAtEnd(dialog->list(), Qt::ScrollEnd);
        ASSERT_TRUE(waitUntil([&] { return dialog->pager()->state() != ListPager::State::loading; }));
    }
    EXPECT_EQ(dialog->cards().size(), 9);
    EXPECT_EQ(pagesAsked(), (std::vector<int> {1, 2, 2, 3}))
        << "the failed page was asked again, not skipped";
    EXPECT_EQ(dialog->footerLabel()->text(), QStringLiteral("没有更多消息啦！"));
    dialog->dismiss();
}

// An empty list says so and can still be pulled down to start over.
TEST_F(CentreDialogsTest, AnEmptyNoticeListKeepsItsPullDown)
{
    service().paged("/primary/notice/list", 0, 3, pagedNotice);
    detachLogged(NoticeInfoDialog::showNotices(), QStringLiteral("test.notices"));
    auto *dialog = window->openDialog<NoticeInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return service().count("/primary/notice/list") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return dialog->emptyLabel()->isVisible(); }));
    EXPECT_TRUE(dialog->list()->isVisible());
    service().paged("/primary/notice/list", 1, 3, pagedNotice);
    for (int i = 0; i < 3; ++i)
        touchpad(dialog->list()->viewport(), 50, Qt::ScrollUpdate);
    touchpad(dialog->list()->viewport(), 0, Qt::ScrollEnd);
    ASSERT_TRUE(waitUntil([&] { return dialog->cards().size() == 3; }));
    EXPECT_EQ(pagesAsked(), (std::vector<int> {1, 1}));
    EXPECT_FALSE(dialog->emptyLabel()->isVisible());
    dialog->dismiss();
}

TEST_F(CentreDialogsTest, AHistoryExchangeShowsBothNotesAndTheAmount)
{
    service().ok("/primary/prop/info",
        {{"id", "HistoryCount"}, {"name", "历史版本"}, {"count", -1}, {"ling", 30},
            {"currentTitle", "当前条数"}, {"currentValue", "5条"}, {"unit", "个月"}});
    detachLogged(ExchangeGoodsDialog::showFor(GoodsType::historyCount), QStringLiteral("test.exchange"));
    auto *dialog = window->openDialog<ExchangeGoodsDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->totalLabel() != nullptr; }));
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("兑换·历史版本"));
    EXPECT_EQ(dialog->notes().size(), 2);
    EXPECT_NE(dialog->exchangedList(), nullptr) << "a capacity kind lists what is in force";
    dialog->vm()->addCount();
    dialog->vm()->addCount();
    EXPECT_EQ(dialog->totalLabel()->text(), QStringLiteral("90灵石"));
    EXPECT_EQ(dialog->contentLabel()->text(), QStringLiteral("历史版本·3个月"));
    EXPECT_EQ(dialog->balanceLabel()->text(), QStringLiteral("500灵石"));
    dialog->dismiss();
}

TEST_F(CentreDialogsTest, ATimeKindShowsNoNoteAndNoList)
{
    service().ok("/primary/prop/info",
        {{"id", "SayText"}, {"name", "语音朗读"}, {"count", 5}, {"ling", 2}, {"unit", "天"}});
    detachLogged(ExchangeGoodsDialog::showFor(GoodsType::sayText), QStringLiteral("test.exchange"));
    auto *dialog = window->openDialog<ExchangeGoodsDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->totalLabel() != nullptr; }));
    EXPECT_TRUE(dialog->notes().isEmpty());
    EXPECT_EQ(dialog->exchangedList(), nullptr);
    dialog->dismiss();
}

TEST_F(CentreDialogsTest, NoticesShowHostileMarkupAsTextAndLinksOnlyWhereGiven)
{
    service().ok("/primary/notice/list",
        {{"next", false},
            {"data",
                Json::array({{{"title", "<a href='file:///etc/passwd'>点我</a>"}, {"content", "<img src=x>"},
                                 {"time", 1700000000000LL}, {"cover", nullptr}, {"link", nullptr}},
                    {{"title", "活动"}, {"content", "正文"}, {"time", 1700000000000LL}, {"cover", nullptr},
                        {"link", "zerapond://activity?name=AnLi"}}})}});
    detachLogged(NoticeInfoDialog::showNotices(), QStringLiteral("test.notices"));
    auto *dialog = window->openDialog<NoticeInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->cards().size() == 2; }));
    for (QLabel *label : dialog->cards().first()->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_TRUE(dialog->cards().first()->findChildren<LoginLink *>().isEmpty());
    EXPECT_EQ(dialog->cards().last()->findChildren<LoginLink *>().size(), 1);
    EXPECT_FALSE(dialog->emptyLabel()->isVisible());
    EXPECT_EQ(dialog->footerLabel()->text(), QStringLiteral("没有更多消息啦！"));
    const size_t asked = service().count("/primary/notice/list");
    wheelAtEnd(dialog->list(), Qt::ScrollEnd);
    settleEvents();
    EXPECT_EQ(service().count("/primary/notice/list"), asked) << "no page is left: nothing is asked";
    dialog->refreshList();
    ASSERT_TRUE(waitUntil([&] { return service().count("/primary/notice/list") == asked + 1; }));
    EXPECT_EQ(service().body("/primary/notice/list")["page"], 1);
    dialog->dismiss();
}

TEST_F(CentreDialogsTest, AStartNoticeIsShownUntilTappedForThisAccount)
{
    waitFor(kv().setInt(AppConstants::keyNoticeHomepage(66), 7));
    NoticeBoardDto old;
    old.id = 5;
    EXPECT_FALSE(HomeNoticeDialog::shouldShow(old));
    NoticeBoardDto fresh;
    fresh.id = 8;
    fresh.image = QStringLiteral("http://127.0.0.1:9/pic.png");
    fresh.link = QStringLiteral("zerapond://nothing");
    EXPECT_TRUE(HomeNoticeDialog::shouldShow(fresh));
    HomeNoticeDialog::showHomeNoticeDialog(fresh);
    auto *dialog = window->openDialog<HomeNoticeDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->tapPicture();
    ASSERT_TRUE(waitUntil([] { return kv().readInt(AppConstants::keyNoticeHomepage(66), 0) == 8; }));
    EXPECT_FALSE(HomeNoticeDialog::shouldShow(fresh));
    dialog->requestDismissFromBarrier();
    EXPECT_TRUE(dialog->isOpen()) << "only its close button closes it";
    dialog->dismiss();
    NoticeBoardDto always;
    always.id = 0;
    EXPECT_TRUE(HomeNoticeDialog::shouldShow(always));
}

TEST_F(CentreDialogsTest, TheShopShowsTheBalanceAndASoldOutTileStillOpensTheExchange)
{
    service().ok("/primary/props",
        Json::array({{{"id", "CloudSize"}, {"name", "云空间"}, {"image", ""}, {"count", 0}, {"ling", 30},
                         {"labels", Json::array({"热门"})}},
            {{"id", "Mystery"}, {"name", "未知"}, {"count", 3}, {"ling", 1}}}));
    service().ok("/primary/prop/info",
        {{"id", "CloudSize"}, {"name", "云空间"}, {"count", 0}, {"ling", 30}, {"unit", "个月"}});
    detachLogged(StoneShopDialog::showShop(), QStringLiteral("test.shop"));
    auto *shop = window->openDialog<StoneShopDialog>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->balanceLabel()->text(), QStringLiteral("500"));
    auto *goods = qobject_cast<GoodsView *>(shop->tabView());
    ASSERT_NE(goods, nullptr);
    ASSERT_TRUE(waitUntil([&] { return goods->tiles().size() == 2; }));
    auto *soldOut = goods->tiles().first()->findChild<ModalBtn *>();
    ASSERT_NE(soldOut, nullptr);
    EXPECT_EQ(soldOut->text(), QStringLiteral("抢完了"));
    GoodsDto mystery;
    mystery.id = QStringLiteral("Mystery");
    goods->openGoods(mystery);
    EXPECT_EQ(fails, QStringList {QStringLiteral("未知类型")});
    soldOut->press();
    ASSERT_NE(window->openDialog<ExchangeGoodsDialog>(), nullptr);
}

// The tasks tab's "未完成" closes the shop and asks the home frame for the bookshelf; a finished task
// and an app-only one do nothing.
TEST_F(CentreDialogsTest, AnUnfinishedTaskClosesTheShopForTheBookshelf)
{
    struct RouterGuard
    {
        ~RouterGuard() { StoneShopDialog::setRouterToBookShelf({}); }
    } guard;
    int routed = 0;
    StoneShopDialog::setRouterToBookShelf([&routed] { ++routed; });
    service().ok("/primary/props", Json::array());
    service().ok("/primary/task/taskbar",
        {{"daily",
             Json::array({{{"name", "码字500"}, {"ling", 5}, {"limit", 2}, {"icon", ""}, {"link", ""},
                              {"completed", false}},
                 {{"name", "分享"}, {"ling", 3}, {"limit", 1}, {"icon", ""}, {"link", ""},
                     {"completed", false}}})},
            {"main",
                Json::array({{{"name", "绑定手机"}, {"ling", 10}, {"limit", 0}, {"icon", ""}, {"link", ""},
                    {"completed", true}}})}});
    detachLogged(StoneShopDialog::showShop(), QStringLiteral("test.shop"));
    auto *shop = window->openDialog<StoneShopDialog>();
    ASSERT_NE(shop, nullptr);
    QPointer<StoneShopDialog> open(shop);
    shop->selectTab(1);
    auto *tasks = qobject_cast<DayTaskView *>(shop->tabView());
    ASSERT_NE(tasks, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tasks->dailyRows().size() == 2 && tasks->mainRows().size() == 1; }))
        << fails.join(QLatin1Char('|')).toStdString();
    auto button = [](QWidget *row) { return row->findChild<OutlineBtn *>(); };
    EXPECT_EQ(button(tasks->mainRows()[0])->text(), QStringLiteral("已完成"));
    EXPECT_EQ(button(tasks->dailyRows()[1])->text(), QStringLiteral("限APP端"));
    button(tasks->mainRows()[0])->press();
    button(tasks->dailyRows()[1])->press();
    QCoreApplication::processEvents();
    EXPECT_EQ(routed, 0);
    EXPECT_TRUE(open && open->isOpen());
    OutlineBtn *unfinished = button(tasks->dailyRows()[0]);
    EXPECT_EQ(unfinished->text(), QStringLiteral("未完成"));
    unfinished->press();
    EXPECT_EQ(routed, 1);
    EXPECT_TRUE(waitUntil([&] { return !open || !open->isOpen(); }));
}

// Whether the widget shows a picture of its own: a loaded image or a drawn icon.
bool showsPicture(QWidget *widget)
{
    for (AppImage *image : widget->findChildren<AppImage *>()) {
        if (image->state() == AppImage::State::completed)
            return true;
    }
    for (IconFont *icon : widget->findChildren<IconFont *>()) {
        if (!IconFont::svgText(icon->name(), std::nullopt).isEmpty())
            return true;
    }
    return false;
}

TEST_F(CentreDialogsTest, TheShopAndTheHelpCentreShowEveryPicture)
{
    service().ok("/primary/props",
        Json::array({{{"id", "CloudSize"}, {"name", "云空间"}, {"image", ""}, {"count", 3}, {"ling", 30}}}));
    detachLogged(StoneShopDialog::showShop(), QStringLiteral("test.shop"));
    auto *shop = window->openDialog<StoneShopDialog>();
    ASSERT_NE(shop, nullptr);
    auto *goods = qobject_cast<GoodsView *>(shop->tabView());
    ASSERT_NE(goods, nullptr);
    ASSERT_TRUE(waitUntil([&] { return goods->tiles().size() == 1; }));
    EXPECT_TRUE(showsPicture(shop->balanceLabel()->parentWidget())) << "the stone beside the balance";
    EXPECT_TRUE(showsPicture(goods->tiles().first())) << "the stone beside the price";
    for (AppImage *image : shop->findChildren<AppImage *>())
        EXPECT_NE(image->state(), AppImage::State::failed);
    shop->dismiss();

    service().ok("/issue", Json::array());
    detachLogged(HelpCenterDialog::showHelp(), QStringLiteral("test.help"));
    auto *help = window->openDialog<HelpCenterDialog>();
    ASSERT_NE(help, nullptr);
    QList<QWidget *> cards;
    ASSERT_TRUE(waitUntil([&] {
        cards = help->findChildren<QWidget *>(QStringLiteral("helpCard"));
        return cards.size() == 5;
    }));
    for (QWidget *card : cards)
        EXPECT_TRUE(showsPicture(card)) << "every category shows its picture";
    for (AppImage *image : help->findChildren<AppImage *>())
        EXPECT_NE(image->state(), AppImage::State::failed);
    help->dismiss();
}

// The open confirmation with this title, waited for.
ConfirmDialog *confirmTitled(QWidget *window, const QString &title)
{
    ConfirmDialog *found = nullptr;
    waitUntil([&] {
        for (ConfirmDialog *dialog : window->findChildren<ConfirmDialog *>()) {
            if (dialog->isOpen() && dialog->isReady() && dialog->titleLabel()->text() == title)
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

TEST_F(CentreDialogsTest, TheActivityPanelOpensOnlyWithItsThreeParts)
{
    ActiveAnliDialog::showActivityPanel(
        QStringLiteral("zerapond://web?url=x"), QStringLiteral("http://127.0.0.1:9/b.png"), QString());
    ActiveAnliDialog::showActivityPanel(
        QString(), QStringLiteral("http://127.0.0.1:9/b.png"), QStringLiteral("http://127.0.0.1:9/j.png"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->window->findChildren<ActiveAnliDialog *>().isEmpty());
    ActiveAnliDialog::showActivityPanel(QStringLiteral("zerapond://web?url=x"),
        QStringLiteral("http://127.0.0.1:9/b.png"), QStringLiteral("http://127.0.0.1:9/j.png"));
    auto *panel = window->openDialog<ActiveAnliDialog>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), 375);
    panel->dismiss();
}

// The activity panel's pictures are named by a link anyone can write: one too large in bytes (734 MB)
// or in pixels is refused with a log line, its bytes read no further, and the program's memory stays
// far below the picture's.
TEST_F(CentreDialogsTest, TheActivityPanelRefusesPicturesBeyondTheBounds)
{
    HostileServer server {[](const HostileServer::Request &request) {
        return request.path == "/body.png" ? HostileServer::Answer::flood(qint64(734) << 20)
                                           : HostileServer::Answer::of(testkit::pngDeclaring(60000, 60000));
    }};
    const PeakMemory peak;
    ActiveAnliDialog::showActivityPanel(QStringLiteral("zerapond://web?url=x"),
        server.url(QStringLiteral("/body.png")), server.url(QStringLiteral("/join.png")));
    auto *panel = window->openDialog<ActiveAnliDialog>();
    ASSERT_NE(panel, nullptr);
    const QList<AppImage *> images = panel->findChildren<AppImage *>();
    ASSERT_EQ(images.size(), 2);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(images.begin(), images.end(),
            [](AppImage *image) { return image->state() == AppImage::State::failed; });
    }));
    EXPECT_LT(server.written, qint64(64) << 20) << "the picture was read on";
    if (peak.active()) {
        EXPECT_LT(peak.growth(), qint64(160) << 20);
    }
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(
        QStringLiteral("OutsidePicture:图片超过8 MB，未显示：") + server.url(QStringLiteral("/body.png"))));
    EXPECT_TRUE(text.contains(QStringLiteral("OutsidePicture:图片尺寸过大（60000×60000），未显示：")
        + server.url(QStringLiteral("/join.png"))));
    panel->dismiss();
}

TEST_F(CentreDialogsTest, TheWipeRunsOnlyAfterItsConfirmation)
{
    QStringList ran;
    AboutUsViewVm::Actions actions;
    actions.swipeWriteData = [&ran]() -> QCoro::Task<> {
        ran << QStringLiteral("wipe");
        co_return;
    };
    auto *view = new AboutUsView([actions] { return new AboutUsViewVm(actions); }, window->window);
    view->start();
    view->show();
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        bool ended = false;
        auto run = [](AboutUsView *view, bool *ended) -> QCoro::Task<> {
            auto asking = view->appInfo();
            co_await std::move(asking);
            *ended = true;
        };
        detachLogged(run(view, &ended), QStringLiteral("test.appInfo"));
        ConfirmDialog *info = confirmTitled(window->window, QStringLiteral("应用信息"));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->contentLabel()->text().contains(QStringLiteral("数据目录：")));
        info->confirmButton()->press();
        auto *tools = window->openDialog<ListDialog>();
        ASSERT_NE(tools, nullptr);
        ASSERT_EQ(tools->rows().size(), 5);
        sendClick(tools->rows()[4]);
        ConfirmDialog *ask = confirmTitled(window->window, QStringLiteral("操作确认"));
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(
            ask->contentLabel()->text(), QStringLiteral("是否执行下面的操作\n清空创作数据（危险操作）"));
        if (confirm)
            ask->confirmButton()->press();
        else
            ask->cancelButton()->press();
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_EQ(ran, confirm ? QStringList {QStringLiteral("wipe")} : QStringList {});
    }
}

TEST_F(CentreDialogsTest, TheSequenceIsAskedForWithASubmitButton)
{
    QStringList ran;
    AboutUsViewVm::Actions actions;
    actions.uploadAllowOverwrite = [&ran](qint64 sequence) -> QCoro::Task<> {
        ran << QStringLiteral("overwrite ") + QString::number(sequence);
        co_return;
    };
    auto *view = new AboutUsView([actions] { return new AboutUsViewVm(actions); }, window->window);
    view->start();
    view->show();
    detachLogged(view->appInfo(), QStringLiteral("test.appInfo"));
    ConfirmDialog *info = confirmTitled(window->window, QStringLiteral("应用信息"));
    ASSERT_NE(info, nullptr);
    info->confirmButton()->press();
    auto *tools = window->openDialog<ListDialog>();
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->rows().size(), 5);
    sendClick(tools->rows()[1]);
    ConfirmDialog *ask = confirmTitled(window->window, QStringLiteral("操作确认"));
    ASSERT_NE(ask, nullptr);
    ask->confirmButton()->press();
    auto *input = window->openDialog<TextInputDialog>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->confirmButton()->text(), QStringLiteral("提交"));
    EXPECT_EQ(input->cancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(input->field()->placeholderText(), QStringLiteral("目标同步序列（异常信息括号里的数字）"));
    input->field()->setText(QStringLiteral("12"));
    input->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList {QStringLiteral("overwrite 12")});
}

// In a deployment without the app service's host or the user group, each link of the about page says
// that it is not configured instead of doing nothing.
TEST_F(CentreDialogsTest, TheAboutPagesLinksSayWhenTheDeploymentHasNone)
{
    ScopedEnvironment environment;
    for (const char *name : {"CORVANE_APP_HOST", "CORVANE_USER_GROUP_URL", "CORVANE_USER_GROUP_NUMBER"})
        environment.set(name, std::nullopt);
    auto *view = new AboutUsView({}, window->window);
    view->start();
    view->show();
    const struct
    {
        const char *button;
        const char *told;
    } links[] = {
        {"用户协议", "用户协议未配置"},
        {"隐私政策", "隐私政策未配置"},
        {"官方QQ群", "官方QQ群未配置"},
        {"意见反馈", "意见反馈未配置"},
    };
    for (const auto &link : links) {
        SCOPED_TRACE(link.button);
        OutlineBtn *button = nullptr;
        for (auto *candidate : view->findChildren<OutlineBtn *>()) {
            if (candidate->text() == QString::fromUtf8(link.button))
                button = candidate;
        }
        ASSERT_NE(button, nullptr);
        fails.clear();
        sendClick(button);
        ASSERT_TRUE(waitUntil([&] { return !fails.isEmpty(); }));
        EXPECT_EQ(fails, QStringList {QString::fromUtf8(link.told)});
    }
}

TEST_F(CentreDialogsTest, AFreeAccountIsToldAboutRenamingAndThisDeviceIsNotRemoved)
{
    service().ok("/primary/device/list", Json::array());
    auto *page = new DeviceManagePage(window->window);
    page->start();
    page->show();
    DeviceInfoDto self;
    self.id = Devices::get().deviceId();
    self.name = QStringLiteral("本机");
    page->removeDevice(self);
    EXPECT_EQ(infos, QStringList {QStringLiteral("无法删除当前设备")});
    EXPECT_EQ(service().count("/primary/device/delete"), 0u);
    page->renameDevice(self);
    ConfirmDialog *prompt = confirmTitled(window->window, QStringLiteral("高级会员功能"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(window->window->findChildren<TextInputDialog *>().isEmpty());
    prompt->dismiss();
}

} // namespace
