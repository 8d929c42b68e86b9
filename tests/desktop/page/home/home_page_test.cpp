/*
 * Drives the home page as a user does, through its side menu, its shelf and its account box, and
 * checks what shows, what is stored and which events go out. openHome() builds and starts the
 * page, so an account, a server answer or a stored setting is put in place before it. Later
 * changes reach the showing page through the event bus, the notice centre or the theme provider.
 * Effects that take time are waited for with waitUntil(); where nothing must happen, the tests
 * settle first and then look. Several parts are singletons, so some tests put back what they
 * changed.
 */
#include "data/api/api_wrapper.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/home_body_view.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/master_info.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/mine/write_data_view.h"
#include "desktop/page/home/user/help_center_dialog.h"
#include "desktop/page/home/user/notice_info_dialog.h"
#include "desktop/page/home/user/stone_shop_dialog.h"
#include "desktop/page/race/hall/spelling_home_view.h"
#include "entity/sync/document/document_client.h"
#include "module/account/master_api_account.h"
#include "module/notice/notice_center.h"
#include "module/write/master_stand_in.h"
#include "page/view_model_registry.h"
#include "shelf_fixture.h"
#include "testkit/app_service/loopback_server.h"
#include "testkit/case_name.h"
#include "testkit/theme_ways.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/app_image.h"
#include "widget/icon/icon_font.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The account's outer services as the stand-in has them, with the account-change broadcast that
// the program's own sends, and the two states that refuse a logout.
class HomeMasterEnv : public MasterStandIn
{
public:
    // Set by a test before it tries to log out; while both are false a logout goes through.
    bool writeRoomActive = false;
    bool syncRunning = false;

    void sendMasterInfo(int flags) override
    {
        MasterStandIn::sendMasterInfo(flags);
        EventBus::instance().send(EventMasterInfo(flags));
    }
    bool isWriteRoomActive() override { return writeRoomActive; }
    QCoro::Task<bool> isSyncRunning() override { co_return syncRunning; }
};

class HomePageTest : public ShelfFixture
{
protected:
    // Runs once per test suite. The parameterised fixtures derived from this class form suites of
    // their own and run it again for themselves.
    static void SetUpTestSuite() { installAppApi(); }

    void TearDown() override
    {
        // The page goes first, while the account it shows is still current. A test that deletes
        // the page itself must set the pointer to null, or it would be deleted twice here.
        delete page;
        master.release();
        ShelfFixture::TearDown();
    }

    // Overwrites `page`, so a test that opens the home a second time has to delete the first one
    // before.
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
    // Reads the flag the shelf itself goes by, not whether its widget can be seen.
    bool shelfVisible() const { return body()->bookshelf()->vm()->pageVisible().value(); }

    HomePage *page = nullptr;
    HomeMasterEnv master;
};

// Tab moves the keyboard over the home page's own buttons, each drawing a frame where the keyboard
// is; Enter presses the one that has it. A click takes no keyboard and hides the frame.
TEST_F(HomePageTest, TabShowsWhereTheKeyboardIsAndEnterPressesIt)
{
    // The window must be active before the page opens, as there is no focus widget in an inactive
    // one.
    window->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->window->isActiveWindow(); }));
    openHome();
    QWindow *keys = window->window->windowHandle();
    QTest::keyClick(keys, Qt::Key_Tab);
    QWidget *first = QApplication::focusWidget();
    auto *button = qobject_cast<StableBtn *>(first);
    ASSERT_NE(button, nullptr) << (first ? first->metaObject()->className() : "no widget has the keyboard");
    EXPECT_TRUE(button->showsFocus());
    const QImage framed = button->grab().toImage();
    // One pixel in from the left edge at half the height, which is where the frame runs.
    const QColor edge = framed.pixelColor(1, framed.height() / 2);
    const QColor primary = themes::colorPrimary();
    // The differences of the three colour channels are added up, which leaves room for smoothing:
    // 20 + 20 + 19 = 59 still passes, 60 does not.
    EXPECT_LT(std::abs(edge.red() - primary.red()) + std::abs(edge.green() - primary.green())
            + std::abs(edge.blue() - primary.blue()),
        60)
        << "the focus frame is drawn at the button's edge: " << edge.name().toStdString();

    // The limit of 40 ends the loop when Tab never gets to the entry; the assertion after it then
    // says so.
    for (int i = 0; i < 40 && QApplication::focusWidget() != menu()->entry(1); ++i)
        QTest::keyClick(keys, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), menu()->entry(1)) << "Tab reaches the menu's entries";
    EXPECT_TRUE(menu()->entry(1)->showsFocus());
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return page->vm()->currentIndex() == 1; }));

    // The click goes to the window's handle, so the point inside the entry is turned into window
    // coordinates.
    QTest::mouseClick(keys, Qt::LeftButton, {}, menu()->entry(0)->mapTo(window->window, QPoint(10, 10)));
    EXPECT_TRUE(waitUntil([&] { return page->vm()->currentIndex() == 0; }));
    // Passes when the focus is on something other than a StableBtn or on nothing at all, and also
    // when a button has it but shows no frame.
    EXPECT_FALSE(qobject_cast<StableBtn *>(QApplication::focusWidget())
        && qobject_cast<StableBtn *>(QApplication::focusWidget())->showsFocus())
        << "after a click no frame shows";
}

// The shelf's tiles take the keyboard too: Tab reaches them and Enter opens the tile it is on (here
// the create tile, whose dialog opens).
TEST_F(HomePageTest, TheShelfsTilesTakeTheKeyboard)
{
    window->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->window->isActiveWindow(); }));
    openHome();
    BookshelfDisplayView *shelf = body()->bookshelf()->findChild<BookshelfDisplayView *>();
    ASSERT_NE(shelf, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shelf->vm()->items()->rowCount() > 0; }));
    QWindow *keys = window->window->windowHandle();
    for (int i = 0; i < 40 && QApplication::focusWidget() != shelf->itemView(); ++i)
        QTest::keyClick(keys, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), shelf->itemView()) << "Tab reaches the shelf";
    // The view can have the focus without a current tile; an arrow key then picks one, and Enter
    // needs one to open.
    if (!shelf->itemView()->currentIndex().isValid())
        QTest::keyClick(keys, Qt::Key_Right);
    ASSERT_TRUE(shelf->itemView()->currentIndex().isValid());
    // The test makes no book, so the tile reached must be the create tile. Checked first, since
    // Enter on another kind would open something else.
    ASSERT_EQ(shelf->vm()->items()->kind(shelf->itemView()->currentIndex().row()),
        BookshelfItemModel::Kind::create);
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_NE(openDialog<BookProfileDialog>(), nullptr) << "Enter on the create tile opens its dialog";
}

// Presses each tab's entry in turn. After every press the page's view model, the menu and the body
// must agree on the index, and the shelf may count itself visible on tab 0 alone.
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
    };
    const Step steps[] = {
        {"statistics", 1},
        {"word race", 2},
        {"settings", 3},
        {"back to the shelf", 0},
    };
    // Remembers the widget of tab 1 from its first showing, to compare with the one shown at the
    // end.
    QWidget *statistics = nullptr;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        menu()->entry(step.entry)->press();
        // Checked without waiting: a press switches the tab before it returns.
        EXPECT_EQ(page->vm()->currentIndex(), step.entry);
        EXPECT_EQ(menu()->currentIndex(), step.entry);
        EXPECT_EQ(body()->currentTab(), step.entry);
        EXPECT_EQ(shelfVisible(), step.entry == 0);
        if (step.entry == 2) {
            EXPECT_NE(qobject_cast<SpellingHomeView *>(body()->tab(2)), nullptr);
        }
        // The statistics and settings tabs are their pages, told whether they show.
        if (auto *statistics = qobject_cast<WriteDataView *>(body()->tab(1))) {
            // A tab not built yet fails the cast and is skipped. Once built it is checked on every
            // later step too: at step 2 the statistics page exists but must know that it is
            // hidden.
            EXPECT_EQ(statistics->vm()->pageVisible().value(), step.entry == 1);
        }
        if (auto *settings = qobject_cast<MineView *>(body()->tab(3))) {
            EXPECT_EQ(settings->vm()->pageVisible().value(), step.entry == 3);
        }
        if (step.entry == 1) {
            EXPECT_NE(qobject_cast<WriteDataView *>(body()->tab(1)), nullptr);
        }
        if (step.entry == 3) {
            EXPECT_NE(qobject_cast<MineView *>(body()->tab(3)), nullptr);
        }
        // Sets the outer variable; the one of the same name declared in the condition above ended
        // with its own if.
        if (step.entry == 1)
            statistics = body()->tab(1);
    }
    // This entry was pressed earlier in the loop, and a button takes another press only when it is
    // ready again.
    ASSERT_TRUE(waitUntil([&] { return menu()->entry(1)->isReady(); }));
    menu()->entry(1)->press();
    EXPECT_EQ(body()->currentTab(), 1);
    EXPECT_EQ(body()->tab(1), statistics) << "a tab once built is kept";
}

// A page opened over the home frame (the writing page) hides the shelf as another tab does: the
// changes made meanwhile reload it once, when the home frame shows again.
TEST_F(HomePageTest, TheShelfPausesWhileAPageCoversTheHome)
{
    newBook(QStringLiteral("旧名"));
    RouteNavigator navigator;
    // The table has a page for /home alone; the /write route pushed later has no entry in it.
    NavigatorView view(&navigator,
        PageTable({{QStringLiteral("/home"), [] { return new HomePage; }, PageTransition::None, 0, true}}),
        std::nullopt, window->window);
    view.setGeometry(window->window->rect());
    view.show();
    // The root route is global to the program, so it has to be pointed back at the fixture's
    // navigator before the local one goes away.
    Routes::setRoot(&navigator);
    // Declared after the navigator and the view, so it is destroyed before them, and the root
    // never points to a navigator that is already gone.
    struct Restore
    {
        RouteNavigator *root;
        Unwatch notices;
        ~Restore()
        {
            notices();
            Routes::setRoot(root);
        }
    } restore {window->navigator, {}};
    navigator.push(QStringLiteral("/home"));
    settle();
    auto *home = qobject_cast<HomePage *>(view.topWidget());
    ASSERT_NE(home, nullptr);
    auto *shelf
        = qobject_cast<BookshelfHomePage *>(home->bodyView()->bookshelf()->localRoute()->view()->topWidget());
    ASSERT_NE(shelf, nullptr);
    BookshelfItemModel &items = *shelf->displayView()->vm()->items();
    // Row 0 need not be a book, since the create tile is an item as well; the name is empty then
    // and the waits go on.
    auto shelfName
        = [&items] { return items.rowCount() > 0 && items.book(0) ? items.book(0)->name : QString(); };
    ASSERT_TRUE(waitUntil([&] { return shelfName() == QStringLiteral("旧名"); }));
    const std::int64_t book = items.book(0)->id;
    // Counting starts after the old name has shown, so the first load of the shelf is not in it.
    int loads = 0;
    QObject context;
    QObject::connect(
        shelf->displayView()->vm(), &BookshelfDisplayViewVm::itemsLoaded, &context, [&loads] { ++loads; });
    auto visible = [home] { return home->bodyView()->bookshelf()->vm()->pageVisible().value(); };
    // The shelf's refreshes pass a one-second throttle: a window opened before this timer has ended,
    // and what it let through has run, once the timer has fired.
    auto throttleWindowPassed = [&context] {
        bool over = false;
        // A coarse timer may be off by five percent and so fire after 950 ms, inside the throttle
        // window; a precise one does not fire early.
        QTimer::singleShot(std::chrono::seconds(1), Qt::PreciseTimer, &context, [&over] { over = true; });
        const bool fired = waitUntil([&over] { return over; });
        settle();
        return fired;
    };
    EXPECT_TRUE(visible());

    // The book's change notices as the shelf hears them: its watcher was there first, so a notice
    // heard here has reached the shelf.
    std::int64_t heard = 0;
    Unwatch notices = syncManager().watchDocStatus(
        [&heard, book](const QList<DocumentClient> &records, bool) {
            for (const DocumentClient &record : records) {
                // Keeps the highest value, so notices that repeat or come out of order cannot take
                // it back.
                if (record.id == book)
                    heard = std::max(heard, record.changed);
            }
        },
        {}, QList<std::int64_t> {book});
    restore.notices = notices;

    // The writing page covers the home frame while the book changes twice.
    navigator.push(QStringLiteral("/write"));
    settle();
    EXPECT_FALSE(visible());
    // Two changes and not one, so that a shelf which saved up a reload for each of them would show
    // 2 loads at the end instead of 1.
    waitFor(bookManager().modifyInfo(book, QStringLiteral("新名"), std::nullopt, std::nullopt));
    waitFor(bookManager().modifyInfo(book, QStringLiteral("新名二"), std::nullopt, std::nullopt));
    // Read after both changes, so this is the mark of the second one; a notice that carries at
    // least this value covers them both.
    const std::int64_t last
        = scalar(QStringLiteral("SELECT `changed` FROM `document` WHERE `id` = %1").arg(book));
    ASSERT_TRUE(waitUntil([&] { return heard >= last; })) << "the notice of the last change";
    // Zero loads mean something only now: the last notice has arrived and any refresh it caused
    // has had its second to get through the throttle.
    ASSERT_TRUE(throttleWindowPassed());
    EXPECT_EQ(loads, 0) << "no reload while covered";
    EXPECT_EQ(shelfName(), QStringLiteral("旧名"));

    navigator.pop();
    EXPECT_TRUE(waitUntil(visible));
    ASSERT_TRUE(waitUntil([&] { return shelfName() == QStringLiteral("新名二"); }));
    EXPECT_EQ(loads, 1) << "one reload once shown again";
    // A second reload held back by the throttle would come within this window, so the count is
    // looked at again after it.
    ASSERT_TRUE(throttleWindowPassed());
    EXPECT_EQ(loads, 1) << "and no more after it";
}

// The entry behaves in three ways: a toast while the sign-in page is unknown, the sign-in route
// once it is known and, in the test after this one, the notices dialog for a signed-in account.
// The current tab stays the same in all of them.
TEST_F(HomePageTest, NoticesEntryNeverChangesTheTab)
{
    openHome();
    EXPECT_EQ(page->menuView()->masterInfo()->text(), QStringLiteral("单机模式·未登录"));

    // Stand-alone: the sign-in flow, which this build cannot open yet: a toast, nothing else.
    menu()->entry(HomePageVm::noticeIndex)->press();
    EXPECT_EQ(page->vm()->currentIndex(), 0);
    EXPECT_EQ(toasts, QStringList {QStringLiteral("登录页面暂时无法打开")});
    // No route was pushed: the stack still has its single entry.
    EXPECT_EQ(window->navigator->routes().size(), 1);

    // Once the sign-in page is there, the entry opens it.
    window->navigator->setKnownPages([](const QString &name) { return name == HomePage::signInRoute; });
    // The first press has put the button on guard; a press before it is ready would be lost and
    // the test would wrongly blame the route.
    ASSERT_TRUE(waitUntil([&] { return menu()->entry(HomePageVm::noticeIndex)->isReady(); }));
    menu()->entry(HomePageVm::noticeIndex)->press();
    settle();
    EXPECT_EQ(window->navigator->currentName(), HomePage::signInRoute);
    EXPECT_EQ(page->vm()->currentIndex(), 0);
}

TEST_F(HomePageTest, SignedInAccountGetsTheNoticesAndItsNameInTheBox)
{
    // Account 77 with a valid sign-in; passing false gives the same account with an expired token,
    // as the row tests do.
    master.makeCurrent(dataDir, 77, true);
    openHome();
    // Leaves tab 0 first, so that a jump back to the shelf could be told from staying where it
    // was.
    menu()->entry(2)->press();
    menu()->entry(HomePageVm::noticeIndex)->press();
    EXPECT_EQ(page->vm()->currentIndex(), 2) << "the notices leave the word-race tab showing";
    auto *notices = openDialogIn<NoticeInfoDialog>(window->window);
    ASSERT_NE(notices, nullptr);
    notices->dismiss();
    EXPECT_NE(page->menuView()->masterInfo()->text(), QStringLiteral("单机模式·未登录"));
    const MenuData rows = page->menuView()->masterInfo()->menuRows();
    // The divider takes an index as well, which is why logout is row 4 in the logout tests.
    EXPECT_EQ(rows.items.size(), 5) << "membership, shop, help, divider, logout";
}

TEST_F(HomePageTest, FirstStartShowsTheShelfAsAList)
{
    // The test is about a start with no stored display mode, so it makes sure that none is there.
    ASSERT_TRUE(kv().readString(QStringLiteral("BookDisplay"), QString()).isEmpty());
    openHome();
    auto *shelf = qobject_cast<BookshelfHomePage *>(body()->bookshelf()->localRoute()->view()->topWidget());
    ASSERT_NE(shelf, nullptr);
    EXPECT_NE(qobject_cast<BookshelfListView *>(shelf->displayView()), nullptr);
    EXPECT_FALSE(shelf->vm()->grid());
    // The mode chosen on the first start is also written to the store, not just used for this
    // page.
    EXPECT_EQ(kv().readString(QStringLiteral("BookDisplay"), QString()), QStringLiteral("single"));
}

TEST_F(HomePageTest, MenuEntriesAreNamedByTheirTexts)
{
    openHome();
    // Listed in the order of the entries, as the position is used as the index.
    const QStringList texts {QStringLiteral("我的书架"), QStringLiteral("数据统计"),
        QStringLiteral("休闲拼字"), QStringLiteral("设置"), QStringLiteral("通知")};
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(menu()->entry(i)->accessibleName(), texts[i]);
    }
}

// Serves one picture over HTTP to every request, on a free local port.
class AvatarServer
{
public:
    // The picture is encoded before the server starts to listen, so no request can find it empty.
    // Plain red makes it easy to recognise in the loaded image.
    AvatarServer()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer buffer(&_png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            // One newConnection signal may stand for several waiting connections, so they are
            // taken until none is left.
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The blank line ends the head of an HTTP request, and a GET for a picture has
                    // nothing after it, so the answer can go out then.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(_png.size()) + "\r\n\r\n" + _png);
                    // Closes only after the written bytes have been sent, so the picture is not
                    // cut short.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; address() can name it only after this
        // call.
        _server.listen(QHostAddress::LocalHost);
    }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/avatar.png").arg(_server.serverPort());
    }

private:
    QTcpServer _server;
    QByteArray _png;
};

// The account box shows the account's own picture, the default one when it has none or it cannot be
// loaded, and the membership badge for the paid levels only.
TEST_F(HomePageTest, AccountBoxShowsTheAccountsPictureAndTheMembershipBadge)
{
    AvatarServer server;
    master.makeCurrent(dataDir, 77, true);
    // One local record is changed three times in this test. Each time it is stored and
    // Master::init() runs; once the page is open a profile event follows as well, which tells the
    // showing box to look again.
    AccountPo account = Master::account();
    account.avatar = server.address();
    account.vipType = 2;
    UserDatabase::instance().accountDao().createOrUpdate(account);
    waitFor(Master::init());
    openHome();
    MasterInfo *box = page->menuView()->masterInfo();
    ASSERT_NE(box->avatar(), nullptr);
    ASSERT_TRUE(waitUntil([box] { return box->avatar()->state() == AppImage::State::completed; }));
    // The avatar's object name holds the address of the picture it shows and is empty for the
    // default one.
    EXPECT_EQ(box->avatar()->objectName(), account.avatar) << "the account's own picture";
    // The name alone would not prove that the picture was drawn, so a pixel is compared with the
    // red the server sent.
    EXPECT_EQ(box->avatar()->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(box->hasBadge());
    EXPECT_FALSE(box->badge()->isHidden());
    EXPECT_EQ(std::get<IconNames>(box->badge()->name()), IconNames::ic_pc_vip);

    // A picture that cannot be loaded (nothing listens there) gives way to the default one.
    account.avatar = QStringLiteral("http://127.0.0.1:1/avatar.png");
    UserDatabase::instance().accountDao().createOrUpdate(account);
    waitFor(Master::init());
    EventBus::instance().send(EventMasterInfo(EventMasterInfo::profile));
    // Both conditions are needed: the name turns empty when the default picture is chosen, and the
    // state tells that it has loaded. The avatar is asked for again on every try, so no pointer to
    // an earlier one is used.
    ASSERT_TRUE(waitUntil([box] {
        return box->avatar()->objectName().isEmpty() && box->avatar()->state() == AppImage::State::completed;
    }));

    // No picture and the free level: the default picture, no badge.
    account.avatar.clear();
    account.vipType = 1;
    UserDatabase::instance().accountDao().createOrUpdate(account);
    waitFor(Master::init());
    EventBus::instance().send(EventMasterInfo(EventMasterInfo::profile));
    ASSERT_TRUE(waitUntil([box] { return !box->hasBadge(); }));
    EXPECT_TRUE(box->avatar()->objectName().isEmpty());
    EXPECT_EQ(box->avatar()->state(), AppImage::State::completed);
    // isHidden() tells whether the badge itself was hidden, whatever its parents do.
    EXPECT_TRUE(box->badge()->isHidden());
}

// The membership and shop rows ask a signed-in account; an expired token signs in first. Help and
// logout need no sign-in. The membership row of a signed-in account shows the membership prompt.
struct AccountRowCase
{
    const char *name;
    bool signedIn;
    // Index into menuRows(): 0 is membership, 1 the shop and 2 help.
    int row;
    // Empty means that no toast may appear, not that the toast goes unchecked.
    QString toast;
    // The title of the expected prompt; empty when none is expected.
    QString prompt;
    // The dialog the row opens: "shop", "help" or none.
    const char *opens = "";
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
    // A row such as the divider need not have an action, and calling an empty function would
    // throw.
    ASSERT_TRUE(rows.items[c.row].onTap);
    rows.items[c.row].onTap();
    // The toast is there as soon as the action returns, so it is not waited for.
    EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList {} : QStringList {c.toast});
    ConfirmDialog *prompt = nullptr;
    if (!c.prompt.isEmpty()) {
        prompt = openDialogIn<ConfirmDialog>(window->window);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->titleLabel()->text(), c.prompt);
        // Closes the prompt as a click beside it would, without giving an answer.
        prompt->requestDismissFromBarrier();
    }
    // Compared as strings: `opens` is a plain character pointer, and == on two of those compares
    // addresses.
    if (std::string(c.opens) == "shop") {
        auto *shop = openDialogIn<StoneShopDialog>(window->window);
        ASSERT_NE(shop, nullptr);
        shop->dismiss();
    } else if (std::string(c.opens) == "help") {
        auto *help = openDialogIn<HelpCenterDialog>(window->window);
        ASSERT_NE(help, nullptr);
        help->dismiss();
    }
}

// An expired account gets the sign-in toast on the first two rows but still opens help. The cases
// without a last value use the empty default, so no dialog is looked for.
INSTANTIATE_TEST_SUITE_P(Rows, AccountRowTest,
    ::testing::Values(
        AccountRowCase {"membership_expired", false, 0, QStringLiteral("登录页面暂时无法打开"), QString()},
        AccountRowCase {"membership_signed_in", true, 0, QString(), QStringLiteral("会员中心")},
        AccountRowCase {"shop_expired", false, 1, QStringLiteral("登录页面暂时无法打开"), QString()},
        AccountRowCase {"shop_signed_in", true, 1, QString(), QString(), "shop"},
        AccountRowCase {"help_expired", false, 2, QString(), QString(), "help"}),
    testkit::CaseName());

// The frame's start checks for a newer version once, without a word when the service fails.
TEST_F(HomePageTest, StartChecksForUpdatesOnceAndKeepsAFailureQuiet)
{
    // Set before the page opens, because the check goes out as the page starts.
    homeAppService().answerJson("/version/check", R"({"code":500,"desc":"服务繁忙"})");
    // The server may have counted requests from earlier tests, so the checks below look at the
    // increase.
    const size_t before = homeAppService().count("/version/check");
    openHome();
    ASSERT_TRUE(waitUntil([before] { return homeAppService().count("/version/check") == before + 1; }));
    // Leaving the shelf and coming back must not count as another start.
    menu()->entry(1)->press();
    menu()->entry(0)->press();
    settle(300);
    EXPECT_EQ(homeAppService().count("/version/check"), before + 1);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
    // A failed check must not raise a dialog either. The text of a wrongly opened one is printed
    // to show where it came from.
    for (ConfirmDialog *dialog : window->window->findChildren<ConfirmDialog *>())
        EXPECT_FALSE(dialog->isOpen()) << dialog->titleLabel()->text().toStdString();
}

TEST_F(HomePageTest, LogoutTellsAndTurnsTheBoxToStandAlone)
{
    master.makeCurrent(dataDir, 77, true);
    openHome();
    MasterInfo *box = page->menuView()->masterInfo();
    // Makes sure that the box shows an account to begin with, or the change at the end would prove
    // nothing.
    ASSERT_NE(box->text(), QStringLiteral("单机模式·未登录"));
    QList<MineRightView> panes;
    QObject context;
    // Collects the views asked for while the page is open; the registration is tied to `context`.
    EventBus::instance().registerEvent<MineRightChangeEvent>(
        &context, [&panes](const MineRightChangeEvent &event) { panes << event.view; });

    const MenuData rows = box->menuRows();
    ASSERT_EQ(rows.items.size(), 5);
    rows.items[4].onTap();
    ASSERT_TRUE(waitUntil([this] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("已退出登录")});
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_TRUE(waitUntil([box] { return box->text() == QStringLiteral("单机模式·未登录"); }));
    // Exactly one change is expected, and it empties the pane. A repeated event would make the
    // list longer and fail.
    EXPECT_EQ(panes, QList<MineRightView> {MineRightView::empty});
}

// A logout refused by the account state shows the refusal and leaves the account and the panes.
struct LogoutRefusalCase
{
    const char *name;
    // The two flags go straight into HomeMasterEnv, and each case sets one of them, so the message
    // can be traced to a single reason.
    bool writeRoom;
    bool syncing;
    QString message;
};

class LogoutRefusalTest
    : public HomePageTest
    , public ::testing::WithParamInterface<LogoutRefusalCase>
{
};

TEST_P(LogoutRefusalTest, RefusalIsShownAndTheAccountStays)
{
    const LogoutRefusalCase &c = GetParam();
    master.makeCurrent(dataDir, 77, true);
    master.writeRoomActive = c.writeRoom;
    master.syncRunning = c.syncing;
    openHome();
    MasterInfo *box = page->menuView()->masterInfo();
    const QString name = box->text();
    QList<MineRightView> panes;
    QObject context;
    EventBus::instance().registerEvent<MineRightChangeEvent>(
        &context, [&panes](const MineRightChangeEvent &event) { panes << event.view; });

    box->menuRows().items[4].onTap();
    ASSERT_TRUE(waitUntil([this] { return !toasts.isEmpty(); }));
    // The refusal's toast may come before the effects of a wrong logout would, so these get time
    // to appear before the account and the panes are checked.
    settle();
    EXPECT_EQ(toasts, QStringList {c.message});
    EXPECT_EQ(Master::uid(), 77);
    // The uid alone could stay while the sign-in was lost, so the token is checked too.
    EXPECT_TRUE(AccountPo::isSignedInToken(Master::token()));
    EXPECT_EQ(box->text(), name);
    EXPECT_TRUE(panes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, LogoutRefusalTest,
    ::testing::Values(
        LogoutRefusalCase {"write_room", true, false, QStringLiteral("您在小黑屋中，无法退出登录")},
        LogoutRefusalCase {"cloud_sync", false, true, QStringLiteral("正在云同步，请稍后再操作")}),
    testkit::CaseName());

// Whether the entry's unread dot is painted: the error colour at its place.
bool paintsDot(StableBtn *entry)
{
    // Reads one pixel 32 from the right edge at half the height. It must lie well inside the dot,
    // as a smoothed edge pixel would not equal the error colour exactly. Widget coordinates serve
    // as image coordinates here, which holds at a device pixel ratio of 1.
    const QImage image = entry->grab().toImage();
    return image.pixelColor(entry->width() - 32, entry->height() / 2) == themes::colorError();
}

TEST_F(HomePageTest, RedDotFollowsTheNoticeCountOnTheNoticesEntryOnly)
{
    NoticeCenter &notices = NoticeCenter::instance();
    // The notice centre is shared by the whole program, so a count left by an earlier test is
    // cleared before the menu is built.
    notices.clean();
    openHome();
    // Grabbing an entry paints it anew, so no waiting is needed between a change of the count and
    // a look at the dots.
    auto dots = [this] {
        QList<bool> painted;
        for (int i = 0; i < MenuList::texts.size(); ++i)
            painted << paintsDot(menu()->entry(i));
        return painted;
    };
    const QList<bool> none {false, false, false, false, false};
    EXPECT_FALSE(menu()->hasNotice());
    EXPECT_EQ(dots(), none);

    notices.receiveNoticeCnt(3);
    EXPECT_TRUE(menu()->hasNotice());
    EXPECT_EQ(dots(), (QList<bool> {false, false, false, false, true}));

    notices.clean();
    EXPECT_FALSE(menu()->hasNotice());
    EXPECT_EQ(dots(), none);
}

// The chosen icon must follow the current tab: after a switch from 0 to 3 the first entry loses
// the `_chosen` name and the fourth gains it, while the others keep theirs.
TEST_F(HomePageTest, EntriesDrawTheirIconChosenForTheCurrentTabOnly)
{
    openHome();
    auto drawn = [this] {
        QStringList names;
        for (int i = 0; i < MenuList::texts.size(); ++i) {
            // drawnIcon() tells what was used at the last painting, so the entry has to be painted
            // again before it is asked.
            menu()->entry(i)->grab();
            names << menu()->drawnIcon(i);
        }
        return names;
    };
    EXPECT_EQ(drawn(),
        (QStringList {"ic_side_nav_bookshelf_chosen", "ic_side_nav_data", "ic_side_nav_spelling",
            "ic_side_nav_setting", "ic_side_nav_message"}));

    menu()->entry(3)->press();
    EXPECT_EQ(drawn(),
        (QStringList {"ic_side_nav_bookshelf", "ic_side_nav_data", "ic_side_nav_spelling",
            "ic_side_nav_setting_chosen", "ic_side_nav_message"}));

    // "通知" opens the sign-in flow or the notices; it is never the chosen entry.
    menu()->entry(HomePageVm::noticeIndex)->press();
    EXPECT_EQ(drawn().at(HomePageVm::noticeIndex), QStringLiteral("ic_side_nav_message"));
    EXPECT_EQ(drawn().at(3), QStringLiteral("ic_side_nav_setting_chosen"));
}

// How far the menu icon of an entry lies from the entry's own background, summed over its square.
qint64 iconInk(StableBtn *entry)
{
    // Adds up colour differences over the 20 by 20 square that starts at x = 32 and is centred in
    // height; for an entry 40 high that is rows 10 to 29. A black pixel on white adds 3 * 255 =
    // 765, a half covered one about half of that.
    const QImage image = entry->grab().toImage();
    const int side = 20;
    const int top = (entry->height() - side) / 2;
    // Sampled at x = 4, left of the icon, so it is the entry's background and not part of the
    // drawing.
    const QColor ground = image.pixelColor(4, entry->height() / 2);
    qint64 sum = 0;
    for (int y = top; y < top + side; ++y) {
        for (int x = 32; x < 32 + side; ++x) {
            const QColor at = image.pixelColor(x, y);
            sum += qAbs(at.red() - ground.red()) + qAbs(at.green() - ground.green())
                + qAbs(at.blue() - ground.blue());
        }
    }
    return sum;
}

// Measures how much ink the same icon leaves with an opaque and with a half transparent colour. If
// the alpha got lost on the way to the painter, both sums would be the same.
TEST_F(HomePageTest, MenuIconsKeepTheAlphaOfTheirColour)
{
    openHome();
    const QString before = themes::currentId();
    StableBtn *entry = menu()->entry(1);
    // The same theme with the inactive icon colour opaque, then half transparent.
    auto inkWith = [&](const char *id, int alpha) {
        // Starts from the theme in use and changes nothing but the id and this one colour, so the
        // two measurements differ in the alpha alone.
        ThemeRecord record = themes::current();
        record.id = QString::fromLatin1(id);
        record.app.colorIconInactivate = QColor(0, 0, 0, alpha);
        // The record has to be known to the provider under its id before changeTheme() can pick it
        // by that id.
        ThemeProvider::instance()->update({record});
        ThemeProvider::instance()->changeTheme(record.id);
        return iconInk(entry);
    };
    const qint64 opaque = inkWith("menuIconOpaque", 255);
    const qint64 half = inkWith("menuIconHalf", 128);
    // Put back before the checks, because a failed ASSERT leaves the test at once and the next
    // test would start in the changed theme.
    ThemeProvider::instance()->changeTheme(before);
    ASSERT_GT(opaque, 0);
    // An alpha of 128 out of 255 is about one half, and the limits leave room for rounding and
    // smooth edges: if the opaque icon gives 40000, about 20000 is expected and anything between
    // 10000 and 30000 passes.
    EXPECT_GT(half, opaque / 4) << half << " of " << opaque;
    EXPECT_LT(half, opaque * 3 / 4) << "a translucent colour draws a translucent icon: " << half << " of "
                                    << opaque;
}

// The membership level decides the badge and the membership row's value.
struct MembershipCase
{
    const char *name;
    // Level 1 is the free one; 2 and 3 are paid and differ in nothing that is checked here.
    qint64 vipType;
    bool badge;
    QString expiry;
};

class MembershipTest
    : public HomePageTest
    , public ::testing::WithParamInterface<MembershipCase>
{
};

TEST_P(MembershipTest, BadgeAndExpiryFollowTheLevel)
{
    const MembershipCase &c = GetParam();
    master.makeCurrent(dataDir, 77, true);
    AccountPo account = Master::account();
    account.vipType = c.vipType;
    // Noon UTC still falls on 15 June in zones less than twelve hours ahead, so the expected date
    // hardly depends on where the test runs. The free level gets the same date and must not show
    // it.
    account.expiredAt = QDateTime(QDate(2030, 6, 15), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    UserDatabase::instance().accountDao().createOrUpdate(account);
    waitFor(Master::init());
    openHome();
    MasterInfo *box = page->menuView()->masterInfo();
    EXPECT_EQ(box->hasBadge(), c.badge);
    EXPECT_EQ(box->badge()->isHidden(), !c.badge);

    const MenuData rows = box->menuRows();
    ASSERT_FALSE(rows.items.empty());
    // The builder hands over a new widget that is in no window, so the test owns it and deletes it
    // at the end.
    std::unique_ptr<QWidget> row(rows.items[0].builder());
    QStringList texts;
    for (QLabel *label : row->findChildren<QLabel *>())
        texts << label->text();
    // The labels are compared in the order they are found among the row's children: the caption
    // first, the value second.
    EXPECT_EQ(texts, (QStringList {QStringLiteral("会员时限"), c.expiry}));
}

INSTANTIATE_TEST_SUITE_P(Levels, MembershipTest,
    ::testing::Values(MembershipCase {"free", 1, false, QStringLiteral("尚未开通")},
        MembershipCase {"member", 2, true, QStringLiteral("2030.06.15")},
        MembershipCase {"senior_member", 3, true, QStringLiteral("2030.06.15")}),
    testkit::CaseName());

// Every themed piece of the home page and the shelf takes the theme's colours when the program starts in it
// and when it switches to it while the page shows.
TEST_F(HomePageTest, ThePiecesFollowTheThemeStartedInOrSwitchedTo)
{
    struct Piece
    {
        const char *name;
        // Gets the page as an argument, because a new one is built for each way and a captured
        // pointer would go stale.
        std::function<QColor(HomePage &)> shown;
        // A function, so that the colour is looked up after the theme has changed and not when the
        // table is built.
        std::function<QColor()> expected;
    };
    // Captured by copy in the pieces that use it; finds the shelf page anew in whichever home page
    // it is given.
    auto shelfPage = [](HomePage &home) {
        return qobject_cast<BookshelfHomePage *>(
            home.bodyView()->bookshelf()->localRoute()->view()->topWidget());
    };
    const std::vector<Piece> pieces = {
        {"account name",
            [](HomePage &home) {
                return home.menuView()
                    ->masterInfo()
                    ->findChild<QLabel *>(QStringLiteral("MasterName"))
                    ->palette()
                    .color(QPalette::WindowText);
            },
            [] { return themes::colorText(); }},
        {"divider under the account",
            [](HomePage &home) {
                const QImage drawn
                    = home.menuView()->findChild<QWidget *>(QStringLiteral("MenuDivider"))->grab().toImage();
                // The top row in the middle of the widget, away from its ends.
                return drawn.pixelColor(drawn.width() / 2, 0);
            },
            [] { return themes::colorDivider(); }},
        {"shelf tab title",
            [shelfPage](HomePage &home) {
                return shelfPage(home)->titleTab(0)->palette().color(QPalette::WindowText);
            },
            [] { return themes::colorText(); }},
        {"trash tab title",
            [shelfPage](HomePage &home) {
                // The page opens on tab 0, so the trash title is the one not chosen and has the
                // disabled text colour.
                return shelfPage(home)->titleTab(1)->palette().color(QPalette::WindowText);
            },
            [] { return themes::colorTextDisable(); }},
    };
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        // openHome() is about to replace the pointer, so the page of the previous way goes here;
        // on the first round it is null.
        delete page;
        // The first change comes before the page exists and the second while it shows, so both the
        // building and the switching are covered.
        ThemeProvider::instance()->changeTheme(way.startIn);
        openHome();
        ASSERT_NE(shelfPage(*page), nullptr);
        ThemeProvider::instance()->changeTheme(way.showIn);
        // Lets changes that the switch has queued as events arrive before the colours are read.
        QCoreApplication::processEvents();
        for (const Piece &piece : pieces) {
            SCOPED_TRACE(piece.name);
            // Compared as text with the alpha included, so a failure prints both colours in a
            // readable form.
            EXPECT_EQ(piece.shown(*page).name(QColor::HexArgb), piece.expected().name(QColor::HexArgb));
        }
    }
    delete page;
    // TearDown() deletes `page` as well, so the pointer must not keep the address of the deleted
    // page.
    page = nullptr;
}

} // namespace
