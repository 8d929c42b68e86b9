/*
 * Follows a login from the account state to the bookshelf page. Master::login() runs the hooks
 * that switch the worker's database, the bus then announces the new status, and the page's view
 * model reacts by reloading and, if the guest left books, by offering to move them. The cases
 * compare three records of this path: the statuses from the bus, the signals of the view model,
 * and the prompts open in the window. WriterDatabaseUi::oldDb() shows whether the guest's database
 * is still kept for a move. Each case begins as the guest.
 */
#include "data/api/api_wrapper.h"
#include "data/database/user/user_database.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/home_body_view.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/menu_list.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "module/account/master_api_account.h"
#include "module/processor/calls/master_calls.h"
#include "module/processor/process_ui.h"
#include "shelf_fixture.h"
#include "testkit/services/inert_hooks.h"
#include "tool/event/events.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"

#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Logins and logouts through the account state the program uses: the writer databases switch on
// both threads and the bus tells the pages. No server is asked: the account is handed over as the
// sign-in pages hand it.
class AccountLoginTest : public ShelfFixture
{
protected:
    static void SetUpTestSuite() { installAppApi(); }

    void SetUp() override
    {
        // The base fixture owns `dataDir` and `process`, so its set-up runs before they are used.
        ShelfFixture::SetUp();
        UserDatabase::init(dataDir, effects);
        // As the program wires them: the worker switches before any page hears of it.
        ProcessUi *bridge = process.get();
        // `bridge` is a plain pointer, so these hooks are usable only while `process` lives;
        // TearDown takes the environment away from Master before the base fixture is torn down.
        env.hooks().workerAccountLogin = [bridge](qint64 account, bool kept) -> QCoro::Task<void> {
            auto pending = bridge->call<MasterCalls::OnAccountLogin>(account, kept);
            co_await std::move(pending);
        };
        env.hooks().workerAccountLogout = [bridge]() -> QCoro::Task<void> {
            auto pending = bridge->call<MasterCalls::OnAccountLogout>();
            co_await std::move(pending);
        };
        env.hooks().isSyncRunning = []() -> QCoro::Task<bool> {
            const bool running = co_await syncManager().isSyncing();
            co_return running;
        };
        testkit::fillInert(env.hooks());
        // Master reaches the databases through these hooks, so the environment is set before
        // init().
        Master::setEnv(&env);
        waitFor(Master::init());
        // The guest, on both threads.
        waitFor(Master::logout());
        // The logout above may still be announcing itself. Settling before the bus is listened to
        // keeps that status out of `statuses`, whose size the cases count exactly.
        settle();
        EventMasterStatus::registerEvent(&busContext, [this](const EventMasterStatus &event) {
            // The clock starts with the first status in an empty list, so `lastStatusAt` is the
            // time between the first and the newest one. Clearing `statuses` starts the
            // measurement afresh.
            if (statuses.isEmpty())
                sinceFirstStatus.start();
            statuses << event.hasGuestData;
            lastStatusAt = sinceFirstStatus.elapsed();
        });
    }

    void TearDown() override
    {
        // Pages go first, while the database and the Master environment they work with still
        // exist. A case opens either `home` or `route`; deleting the null one does nothing.
        delete home;
        home = nullptr;
        delete route;
        route = nullptr;
        // Lets events left over from the deleted pages run before the database closes.
        QCoreApplication::processEvents();
        UserDatabase::closeDb();
        Master::setEnv(nullptr);
        ShelfFixture::TearDown();
    }

    // Returns when Master's task is done. The page may hear of it later, so cases wait on
    // `statuses` or `handled` rather than reading them at once.
    void login(qint64 account)
    {
        AccountPo user;
        user.uid = account;
        user.token = QStringLiteral("offline");
        user.registerTime = 1;
        waitFor(Master::login(user));
    }

    void openHome()
    {
        home = new HomePage(window->window);
        home->setGeometry(window->window->rect());
        home->show();
        home->start();
        settle();
    }

    // Looks in the home page's bookshelf tab if openHome() was used, otherwise in the route of
    // openShelf(). The result is null while another page is on top, so callers need the shelf
    // itself to be showing.
    BookshelfHomePage *shelf() const
    {
        QWidget *page = (home ? home->bodyView()->bookshelf() : route)->localRoute()->view()->topWidget();
        return qobject_cast<BookshelfHomePage *>(page);
    }

    QStringList shelfBooks() const
    {
        QStringList names;
        BookshelfItemModel &items = *shelf()->displayView()->vm()->items();
        for (int row = 0; row < items.rowCount(); ++row) {
            // Rows that are not books, such as groups, give null here and are left out.
            if (items.book(row))
                names << items.book(row)->name;
        }
        return names;
    }

    // What the page's login handler did, in order: "account" for each call, "guest" for each offer.
    void recordHandler()
    {
        // Needs an open shelf page, and must be called before the login under test, since earlier
        // signals are not recorded.
        QObject::connect(shelf()->vm(), &BookshelfHomePageVm::accountChanged, &busContext,
            [this] { handled << QStringLiteral("account"); });
        QObject::connect(shelf()->vm(), &BookshelfHomePageVm::guestDataFound, &busContext,
            [this] { handled << QStringLiteral("guest"); });
    }

    QList<ConfirmDialog *> prompts() const
    {
        QList<ConfirmDialog *> open;
        // Closed dialogs can still be children of the window and other confirmations share the
        // class, so both the open state and the title are checked.
        for (ConfirmDialog *dialog : window->window->findChildren<ConfirmDialog *>()) {
            if (dialog->isOpen() && dialog->titleLabel()->text() == QStringLiteral("发现单机数据"))
                open << dialog;
        }
        return open;
    }

    AppUserDatabaseEffects effects;
    AppMasterEnv env;
    HomePage *home = nullptr;
    QObject busContext;
    QList<bool> statuses;
    QElapsedTimer sinceFirstStatus;
    // Milliseconds from the first recorded status to the latest; 0 when there has been just one.
    qint64 lastStatusAt = 0;
    QStringList handled;
};

TEST_F(AccountLoginTest, LoginWithoutGuestBooksShowsTheAccountsShelfAndNoPrompt)
{
    // Gives account 9 a book and returns to an empty guest. Both statuses must have arrived before
    // the list is cleared, or a late one would be counted for the login below.
    login(9);
    newBook(QStringLiteral("九号的书"));
    waitFor(Master::logout());
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 2; }));
    statuses.clear();
    openShelf();
    recordHandler();
    ASSERT_TRUE(waitUntil([&] { return shelfBooks().isEmpty(); })) << "the guest has no books";

    login(9);
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 1; }));
    // False because the guest has no books, so there is nothing to offer.
    EXPECT_EQ(statuses, QList<bool> {false});
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 1; }));
    EXPECT_EQ(handled, QStringList {QStringLiteral("account")});
    EXPECT_TRUE(waitUntil([&] { return shelfBooks() == QStringList {QStringLiteral("九号的书")}; }));
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(WriterDatabaseUi::oldDb(), nullptr);
}

// The offer waits for the bookshelf: while the statistics tab shows, the login is held; opening the
// bookshelf tab asks once.
TEST_F(AccountLoginTest, GuestBooksAreOfferedOnlyOnceTheShelfTabShows)
{
    // Written while the guest is active, so the book belongs to the guest's database.
    newBook(QStringLiteral("单机的书"));
    openHome();
    recordHandler();
    home->menuView()->menuList()->entry(1)->press();
    ASSERT_FALSE(home->bodyView()->bookshelf()->vm()->pageVisible().value());

    login(9);
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 1; }));
    EXPECT_EQ(statuses, QList<bool> {true});
    // The guest's database stays available until the offer is answered, even though no page has
    // asked yet.
    ASSERT_NE(WriterDatabaseUi::oldDb(), nullptr) << "the guest's books are kept";
    settle(); // a handler let through while hidden would have run by now
    EXPECT_TRUE(handled.isEmpty()) << handled.join(u',').toStdString();
    EXPECT_TRUE(prompts().isEmpty());

    home->menuView()->menuList()->entry(0)->press();
    ASSERT_TRUE(waitUntil([&] { return prompts().size() == 1; }));
    EXPECT_EQ(handled, (QStringList {QStringLiteral("account"), QStringLiteral("guest")}))
        << handled.join(u',').toStdString();
    EXPECT_EQ(prompts().constFirst()->contentLabel()->text(),
        QStringLiteral("单机模式存在书籍数据，是否将其迁移到当前账号？"));

    prompts().constFirst()->confirmButton()->press();
    // Confirming releases the old database; the book then appears on the account's shelf.
    ASSERT_TRUE(waitUntil([&] { return WriterDatabaseUi::oldDb() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return shelfBooks() == QStringList {QStringLiteral("单机的书")}; }));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u' ').toStdString();
}

// Login, logout and login inside a second: the handler hears the first at once and the newest at the
// end of the second, not the one between; one offer is asked.
TEST_F(AccountLoginTest, SwitchesWithinASecondReachTheHandlerAsFirstAndLatest)
{
    newBook(QStringLiteral("单机的书"));
    openShelf();
    recordHandler();

    login(9);
    waitFor(Master::logout());
    login(10);
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 3; }));
    // Each login leaves the guest's book behind and reports true; the logout in between reports
    // false.
    EXPECT_EQ(statuses, (QList<bool> {true, false, true}));
    // Slow switches would spread over more than one window and rightly give other signals, so the
    // case is skipped at 900 ms, a little short of the full second.
    if (lastStatusAt >= 900)
        GTEST_SKIP() << "the switches took " << lastStatusAt << " ms: not inside one throttle window";

    ASSERT_TRUE(waitUntil([&] { return handled.size() >= 3; }));
    // Three statuses become two runs of the handler, for account 9 and for account 10, and each
    // run records "account" and then "guest". The logout between them leaves no entry.
    EXPECT_EQ(handled,
        (QStringList {QStringLiteral("account"), QStringLiteral("guest"), QStringLiteral("account"),
            QStringLiteral("guest")}))
        << handled.join(u',').toStdString();
    EXPECT_EQ(prompts().size(), 1) << "one question at a time";

    // The answer moves what is kept by now: the guest's books into account 10.
    ASSERT_EQ(prompts().size(), 1);
    prompts().constFirst()->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return WriterDatabaseUi::oldDb() == nullptr; }));
    // The prompt was opened for account 9, but the move goes to the account that is active when it
    // is answered.
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 10);
    EXPECT_TRUE(waitUntil([&] { return shelfBooks() == QStringList {QStringLiteral("单机的书")}; }));
}

} // namespace
