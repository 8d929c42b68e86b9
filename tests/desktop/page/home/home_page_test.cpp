#include "data/api/api_wrapper.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/home_body_view.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/master_info.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/tab_placeholder_view.h"
#include "module/account/master_api_account.h"
#include "module/write/master_stand_in.h"
#include "page/view_model_registry.h"
#include "shelf_fixture.h"
#include "testkit/case_name.h"
#include "tool/event/page_visible_notifier.h"
#include "widget/button/stable_btn.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <gtest/gtest.h>

namespace {

class HomePageTest : public ShelfFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The program's REST client (stand-alone: no hosts), which the notice centre asks; once
        // per process.
        if (!ApiWrapper::isInstalled())
            MasterApiAccount::installApi();
    }

    void TearDown() override
    {
        delete page;
        master.release();
        ShelfFixture::TearDown();
    }

    void openHome()
    {
        page = new HomePage(window->window);
        page->setGeometry(window->window->rect());
        page->show();
        page->start();
        settle();
    }

    MenuList *menu() const { return page->menuView()->menuList(); }
    HomeBodyView *body() const { return page->bodyView(); }
    bool shelfVisible() const { return body()->bookshelf()->vm()->pageVisible().value(); }

    HomePage *page = nullptr;
    MasterStandIn master;
};

TEST_F(HomePageTest, MenuEntriesSwitchTabsAndTheShelfPausesWhileHidden)
{
    openHome();
    EXPECT_EQ(page->vm()->currentIndex(), 0);
    EXPECT_EQ(findVMOpt<HomePageVm>(), page->vm()) << "other code finds the home by its type";
    ASSERT_NE(body()->bookshelf(), nullptr);
    EXPECT_TRUE(shelfVisible());

    struct Step
    {
        const char *name;
        int entry;
        QString title; // empty for the bookshelf
    };
    const Step steps[] = {
        {"statistics", 1, QStringLiteral("数据统计")},
        {"word race", 2, QStringLiteral("休闲拼字")},
        {"settings", 3, QStringLiteral("设置")},
        {"back to the shelf", 0, QString()},
    };
    QWidget *statistics = nullptr;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        menu()->entry(step.entry)->press();
        EXPECT_EQ(page->vm()->currentIndex(), step.entry);
        EXPECT_EQ(menu()->currentIndex(), step.entry);
        EXPECT_EQ(body()->currentTab(), step.entry);
        EXPECT_EQ(shelfVisible(), step.entry == 0);
        if (!step.title.isEmpty()) {
            auto *placeholder = qobject_cast<TabPlaceholderView *>(body()->tab(step.entry));
            ASSERT_NE(placeholder, nullptr);
            EXPECT_EQ(placeholder->title(), step.title);
        }
        if (step.entry == 1)
            statistics = body()->tab(1);
    }
    ASSERT_TRUE(waitUntil([&] { return menu()->entry(1)->isReady(); }));
    menu()->entry(1)->press();
    EXPECT_EQ(body()->currentTab(), 1);
    EXPECT_EQ(body()->tab(1), statistics) << "a tab once built is kept";
}

TEST_F(HomePageTest, NoticesEntryNeverChangesTheTab)
{
    openHome();
    EXPECT_EQ(page->menuView()->masterInfo()->text(), QStringLiteral("单机模式·未登录"));

    // Stand-alone: the sign-in flow, which this build cannot open yet: a toast, nothing else.
    menu()->entry(HomePageVm::noticeIndex)->press();
    EXPECT_EQ(page->vm()->currentIndex(), 0);
    EXPECT_EQ(toasts, QStringList {QStringLiteral("登录页面暂时无法打开")});
    EXPECT_EQ(window->navigator->routes().size(), 1);

    // Once the sign-in page is there, the entry opens it.
    window->navigator->setKnownPages([](const QString &name) { return name == HomePage::signInRoute; });
    ASSERT_TRUE(waitUntil([&] { return menu()->entry(HomePageVm::noticeIndex)->isReady(); }));
    menu()->entry(HomePageVm::noticeIndex)->press();
    settle();
    EXPECT_EQ(window->navigator->currentName(), HomePage::signInRoute);
    EXPECT_EQ(page->vm()->currentIndex(), 0);
}

TEST_F(HomePageTest, SignedInAccountGetsTheNoticesAndItsNameInTheBox)
{
    master.makeCurrent(dataDir, 77, true);
    openHome();
    menu()->entry(2)->press();
    menu()->entry(HomePageVm::noticeIndex)->press();
    EXPECT_EQ(page->vm()->currentIndex(), 2) << "the notices leave the word-race tab showing";
    EXPECT_EQ(toasts, QStringList {QStringLiteral("通知暂时无法打开")});
    EXPECT_NE(page->menuView()->masterInfo()->text(), QStringLiteral("单机模式·未登录"));
    const MenuData rows = page->menuView()->masterInfo()->menuRows();
    EXPECT_EQ(rows.items.size(), 5) << "membership, shop, help, divider, logout";
}

TEST_F(HomePageTest, FirstStartShowsTheShelfAsAList)
{
    ASSERT_TRUE(kv().readString(QStringLiteral("BookDisplay"), QString()).isEmpty());
    openHome();
    auto *shelf = qobject_cast<BookshelfHomePage *>(body()->bookshelf()->localRoute()->view()->topWidget());
    ASSERT_NE(shelf, nullptr);
    EXPECT_NE(qobject_cast<BookshelfListView *>(shelf->displayView()), nullptr);
    EXPECT_FALSE(shelf->vm()->grid());
    EXPECT_EQ(kv().readString(QStringLiteral("BookDisplay"), QString()), QStringLiteral("single"));
}

TEST_F(HomePageTest, MenuEntriesAreNamedByTheirTexts)
{
    openHome();
    const QStringList texts {QStringLiteral("我的书架"), QStringLiteral("数据统计"),
        QStringLiteral("休闲拼字"), QStringLiteral("设置"), QStringLiteral("通知")};
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(menu()->entry(i)->accessibleName(), texts[i]);
    }
}

// The membership and shop rows ask a signed-in account; an expired token signs in first. Help and
// logout need no sign-in.
struct AccountRowCase
{
    const char *name;
    bool signedIn;
    int row;
    QString toast;
};

class AccountRowTest
    : public HomePageTest
    , public ::testing::WithParamInterface<AccountRowCase>
{
};

TEST_P(AccountRowTest, RowsNeedingAnAccountSignInFirst)
{
    const AccountRowCase &c = GetParam();
    master.makeCurrent(dataDir, 77, c.signedIn);
    openHome();
    const MenuData rows = page->menuView()->masterInfo()->menuRows();
    ASSERT_GT(rows.items.size(), c.row);
    ASSERT_TRUE(rows.items[c.row].onTap);
    rows.items[c.row].onTap();
    EXPECT_EQ(toasts, QStringList {c.toast});
}

INSTANTIATE_TEST_SUITE_P(Rows, AccountRowTest,
    ::testing::Values(AccountRowCase {"membership_expired", false, 0, QStringLiteral("登录页面暂时无法打开")},
        AccountRowCase {"membership_signed_in", true, 0, QStringLiteral("会员时限暂时无法打开")},
        AccountRowCase {"shop_expired", false, 1, QStringLiteral("登录页面暂时无法打开")},
        AccountRowCase {"shop_signed_in", true, 1, QStringLiteral("灵石商城暂时无法打开")},
        AccountRowCase {"help_expired", false, 2, QStringLiteral("帮助中心暂时无法打开")}),
    testkit::CaseName());

} // namespace
