/*
 * Checks that the picture of the home page stored for the next start matches what the window
 * shows, and that it is stored only while the page is in the state it opens in. The fixture builds
 * the account, shelf and navigator in SetUp; openHome() then attaches the keeper and pushes the
 * page, so a test sets up extra books or a scheduler before calling it. Each test changes or
 * leaves the page, waits for its sight to signal, and then compares the file the keeper wrote with
 * the window through keptWhatShows(). The tests share the path of that file and the count of
 * pictureKept signals.
 */
#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/book_sort_page.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/vm/book_sort_page_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_home_page_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/home_body_view.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/master_info.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/tool/window/window_size.h"
#include "module/account/master.h"
#include "module/book/book_group_manager.h"
#include "module/book/bookshelf_manager.h"
#include "module/write/master_stand_in.h"
#include "shelf_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/kept_picture.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/input/app_input.h"
#include "widget/page/page_sight.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"
#include "window/first_frame_keeper.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The home page on the window's root navigator, as the program shows it, with the keeper of its picture
// following it; a named account and a shelf of two books and a group, which never grows past what the
// window shows without scrolling.
class HomePictureTest : public ShelfFixture
{
public:
    static void SetUpTestSuite() { installAppApi(); }

    void SetUp() override
    {
        ShelfFixture::SetUp();
        // An account whose sign-in has run out: its name shows, and nothing asks the services for notices.
        master.makeCurrent(dataDir, 77, false);
        // This is a copy, so setting the name alone changes nothing elsewhere: the row is written
        // first and Master::init() runs after it. The table of changes below renames the account
        // in the same order.
        AccountPo account = Master::account();
        account.name = QStringLiteral("墨客");
        UserDatabase::instance().accountDao().createOrUpdate(account);
        waitFor(Master::init());
        first = newBook(QStringLiteral("山海记"));
        second = newBook(QStringLiteral("长夜行"));
        group = waitFor(bookGroupManager().create(QStringLiteral("都市"))).id;
        // The size the next start opens the window at: a picture of any other is not kept.
        window->window->resize(WindowSizes::startGeometry()->size());
        // The earlier root is remembered because Routes would otherwise still point at navigator,
        // a member that dies with the fixture. TearDown puts it back.
        root = Routes::root();
        view = new NavigatorView(&navigator,
            PageTable(
                {{QStringLiteral("/home"), [] { return new HomePage; }, PageTransition::None, 0, true}}),
            std::nullopt, window->window);
        view->setGeometry(window->window->rect());
        view->show();
        Routes::setRoot(&navigator);
    }

    void TearDown() override
    {
        // The keeper goes first, while the view it follows still exists. The view is deleted
        // before the root is restored and before the base fixture takes its own parts down.
        keeper.reset();
        kept.reset();
        delete view;
        Routes::setRoot(root);
        // The theme provider is one instance for the whole process, so the night theme set by the
        // last change would carry over into later tests.
        ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
        master.release();
        ShelfFixture::TearDown();
    }

    // Opens the home page with its keeper (on the event loop's timers unless a scheduler is given) and
    // waits for the shelf.
    void openHome(Scheduler *scheduler = nullptr)
    {
        // The keeper writes to the same path that keptPicture() reads. The spy is connected before
        // the keeper follows the view and before the page is pushed, so even the first kept
        // picture is counted.
        keeper = std::make_unique<FirstFrameKeeper>(window->window, window->overlay,
            path(QStringLiteral("cache/first_frame.bin")), nullptr, scheduler);
        kept = std::make_unique<QSignalSpy>(keeper.get(), &FirstFrameKeeper::pictureKept);
        keeper->follow(view);
        navigator.push(QStringLiteral("/home"));
        home = qobject_cast<HomePage *>(view->topWidget());
        // The ASSERT macros return from the enclosing function, which is why this one returns
        // void. A failure here ends openHome() itself and is recorded against the test.
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitUntil([this] { return row(QStringLiteral("山海记")) >= 0; }));
    }

    BookshelfRouteView *route() const { return home->bodyView()->bookshelf(); }
    BookshelfHomePage *shelf() const
    {
        // Gives null while another page, such as the sort page, is on top of the bookshelf's own
        // navigator. Callers use that to tell whether the shelf is showing.
        return qobject_cast<BookshelfHomePage *>(route()->localRoute()->view()->topWidget());
    }
    // Needs the shelf page on top, since shelf() is dereferenced unchecked. row() tests for it
    // first and so can be polled during page changes.
    BookshelfItemModel &items() const { return *shelf()->displayView()->vm()->items(); }
    int row(const QString &name) const
    {
        if (!shelf())
            return -1;
        // Only books at the top level of the shelf are matched; a row that holds no book gives
        // null and is passed over. A book moved into a group is therefore reported as -1, the same
        // as a deleted one.
        for (int at = 0; at < items().rowCount(); ++at) {
            if (const auto *book = items().book(at); book && book->name == name)
                return at;
        }
        return -1;
    }
    BookshelfBookVo book(const QString &name) const
    {
        const BookshelfBookVo *found = items().book(row(name));
        // A missing book is recorded as a failure that does not stop the test, and an empty value
        // is returned so that the caller can go on.
        if (!found)
            ADD_FAILURE() << "no book " << name.toStdString() << " on the shelf";
        return found ? *found : BookshelfBookVo {};
    }

    QImage keptPicture() const { return testkit::keptPicture(path(QStringLiteral("cache/first_frame.bin"))); }
    QImage shownPicture() const { return testkit::shownPicture(window->window); }

    // Waits until the keeper has written what the window shows now, other than `before`; `pass` lets the
    // moment the keeper waits pass, when it waits on a test's scheduler.
    bool keptWhatShows(const QImage &before, const std::function<void()> &pass = {})
    {
        // Only pictures kept after this call count, as the current number of signals is the
        // starting point. With 3 signals so far, the file is first read when the count reaches 4.
        qsizetype seen = kept->count();
        bool shows = false;
        return waitUntil([&] {
            if (pass)
                pass();
            // The file is read only when a new signal has come, not on each poll. If that picture
            // is still the old one or differs from the window, for example because it was taken
            // midway through a change, the wait goes on to the next signal.
            if (!shows && kept->count() != seen) {
                seen = kept->count();
                const QImage now = keptPicture();
                shows = !now.isNull() && now != before && now == shownPicture();
            }
            return shows;
        });
    }

    using ShelfFixture::openDialog;

    MasterStandIn master;
    qint64 first = 0;
    qint64 second = 0;
    qint64 group = 0;
    // Not owned: the root that was set before the test, held only to be restored.
    RouteNavigator *root = nullptr;
    RouteNavigator navigator;
    NavigatorView *view = nullptr;
    // Null until openHome() has run. The page sits in the view, so the pointer is no longer valid
    // once TearDown deletes the view.
    HomePage *home = nullptr;
    std::unique_ptr<FirstFrameKeeper> keeper;
    std::unique_ptr<QSignalSpy> kept;
};

// The book dialog, of the book or for a new one: opened, filled by `fill` and confirmed.
void inBookDialog(HomePictureTest &t, std::optional<BookshelfBookVo> book, void (*fill)(BookProfileDialog &))
{
    auto *dialog = new BookProfileDialog(std::move(book));
    dialog->open();
    // The pointer is replaced by the dialog that is found open, or by null if there is none. In
    // that case nothing is filled in, and the caller notices because the expected change never
    // shows.
    if ((dialog = t.openDialog<BookProfileDialog>())) {
        fill(*dialog);
        dialog->confirmButton()->press();
    }
}

// One change of what the home page shows, as the author makes it, and what shows once it is made.
struct HomeChange
{
    // Used as the trace label, so a failure inside the loop says which change it belongs to.
    const char *name;
    std::function<void(HomePictureTest &)> make;
    // Polled until true, so it has to answer false, without crashing, while pages or lists are
    // still being rebuilt.
    std::function<bool(HomePictureTest &)> shows;
};

// The order matters, because the changes run one after another on the same page and build on each
// other. The new book is created, given a cover and then deleted, and the grid step looks for the
// name 山海经 set by the first change.
const HomeChange homeChanges[] = {
    {"a book renamed through its dialog",
        [](HomePictureTest &t) {
            inBookDialog(t, t.book(QStringLiteral("山海记")),
                [](BookProfileDialog &dialog) { dialog.nameInput()->setText(QStringLiteral("山海经")); });
        },
        [](HomePictureTest &t) { return t.row(QStringLiteral("山海经")) >= 0; }},
    {"a book moved into a group through its dialog",
        [](HomePictureTest &t) {
            auto *dialog = new BookMoveGroupDialog({t.book(QStringLiteral("长夜行"))});
            dialog->open();
            if ((dialog = t.openDialog<BookMoveGroupDialog>())) {
                dialog->choose(t.group);
                dialog->confirmButton()->press();
            }
        },
        [](HomePictureTest &t) { return t.row(QStringLiteral("长夜行")) < 0; }},
    {"a book created through its dialog",
        [](HomePictureTest &t) {
            inBookDialog(t, std::nullopt,
                [](BookProfileDialog &dialog) { dialog.nameInput()->setText(QStringLiteral("新书")); });
        },
        [](HomePictureTest &t) { return t.row(QStringLiteral("新书")) >= 0; }},
    {"a cover chosen through the book's dialog",
        [](HomePictureTest &t) {
            // The buttons count from 0, so index 2 is the third preset, whose path the check below
            // expects to contain book_cover3.
            inBookDialog(t, t.book(QStringLiteral("新书")),
                [](BookProfileDialog &dialog) { dialog.presetButtons()[2]->press(); });
        },
        [](HomePictureTest &t) {
            const int at = t.row(QStringLiteral("新书"));
            // The row is tested first so that a missing book is never dereferenced. Waiting for no
            // pending covers keeps the picture from being compared while a cover is still loading.
            return at >= 0 && t.items().book(at)->cover.path.contains(QStringLiteral("book_cover3"))
                && t.shelf()->displayView()->covers()->pending() == 0;
        }},
    {"a book deleted to the trash from its menu",
        [](HomePictureTest &t) {
            // The menu entry is picked by its position, so adding or reordering entries in the
            // book's menu means changing this index.
            t.shelf()->displayView()->getBookOptions(t.book(QStringLiteral("新书"))).items[5].onTap();
            if (auto *confirm = t.openDialog<ConfirmDialog>())
                confirm->confirmButton()->press();
        },
        [](HomePictureTest &t) { return t.row(QStringLiteral("新书")) < 0; }},
    {"the shelf sorted on its sort page",
        [](HomePictureTest &t) {
            detachLogged(BookSortPage::goTo(0), QStringLiteral("test"));
            BookSortPage *page = nullptr;
            waitUntil([&] {
                page = qobject_cast<BookSortPage *>(t.route()->localRoute()->view()->topWidget());
                // The list is touched only once the page reports itself ready. Until the page is
                // on top the cast gives null and the wait goes on.
                return page && page->isReady();
            });
            if (!page)
                return;
            // A reference to the page's own list, so the move changes the order that the done
            // button then applies. The last entry goes to the front: a book followed by the group
            // becomes the group followed by the book.
            QList<BookshelfVoPtr> &order = page->vm()->items();
            order.move(order.size() - 1, 0);
            page->doneButton()->press();
        },
        [](HomePictureTest &t) { return t.shelf() && t.items().group(0) != nullptr; }},
    {"the shelf switched to the grid", [](HomePictureTest &t) { waitFor(t.shelf()->vm()->onToggle(true)); },
        [](HomePictureTest &t) {
            // Both parts are needed: the view must have become the grid, and its model must
            // already hold the renamed book.
            return qobject_cast<BookshelfGridView *>(t.shelf()->displayView())
                && t.row(QStringLiteral("山海经")) >= 0;
        }},
    {"the account's name",
        [](HomePictureTest &) {
            AccountPo account = Master::account();
            account.name = QStringLiteral("墨客新名");
            UserDatabase::instance().accountDao().createOrUpdate(account);
            waitFor(Master::init());
            // Sent last, when the new name is already stored and Master has been initialised
            // again, so that whoever reacts to the event finds the new name.
            EventBus::instance().send(EventMasterInfo(EventMasterInfo::profile));
        },
        [](HomePictureTest &t) {
            return t.home->menuView()->masterInfo()->text() == QStringLiteral("墨客新名");
        }},
    {"the notices' dot", [](HomePictureTest &t) { t.home->menuView()->menuList()->setNoticeCount(3); },
        [](HomePictureTest &t) { return t.home->menuView()->menuList()->hasNotice(); }},
    {"the theme", [](HomePictureTest &) { ThemeProvider::instance()->changeTheme(QStringLiteral("night")); },
        [](HomePictureTest &) { return ThemeProvider::instance()->currentId() == QStringLiteral("night"); }},
};

// Every change of what the home page shows raises its sight, and the keeper keeps a picture of the page
// as it shows after the change, for the next start: not the shelf as it was.
TEST_F(HomePictureTest, EachChangeOfTheHomePageIsKeptForTheNextStart)
{
    openHome();
    ASSERT_TRUE(keptWhatShows(QImage())) << "the home page's first picture";
    for (const HomeChange &change : homeChanges) {
        SCOPED_TRACE(change.name);
        // The old picture and the spy are both taken before the change is made, so a signal raised
        // while make() is still running is counted too.
        const QImage before = keptPicture();
        QSignalSpy raised(home->sight(), &PageSight::shownChanged);
        change.make(*this);
        // A change that was not made ends the test, since later ones depend on it. A picture that
        // was not kept is only recorded, and the remaining changes still run.
        ASSERT_TRUE(waitUntil([&] { return change.shows(*this); })) << "the change was not made";
        ASSERT_TRUE(waitUntil([&] { return !raised.isEmpty(); })) << "the home page's sight was not raised";
        ASSERT_TRUE(home->showsOpening()) << "the home page shows something else than it opens with";
        EXPECT_TRUE(keptWhatShows(before)) << "the keeper kept no picture of the changed home page";
    }
}

// The next start opens the home page on the shelf's tab at its top: another tab, a page of the bookshelf,
// the trash or the shelf scrolled down are not what it opens with, and are not kept.
TEST_F(HomePictureTest, OnlyTheShelfAtItsTopIsWhatTheHomePageOpensWith)
{
    // Added before the page opens, to make the shelf taller than the window; the scrolling step
    // below needs something to scroll.
    for (int i = 1; i <= 20; ++i)
        newBook(QStringLiteral("第%1本").arg(i));
    openHome();
    // These 20 books, the two from SetUp and the group make 23 entries, and the model is expected
    // to hold one row more than that.
    ASSERT_TRUE(waitUntil([this] { return items().rowCount() == 24; }));
    EXPECT_TRUE(home->showsOpening());

    // Each step's back must undo its go, because the next step starts from the opening state
    // again.
    struct Step
    {
        const char *name;
        std::function<void(HomePictureTest &)> go;
        std::function<void(HomePictureTest &)> back;
    };
    const Step steps[] = {
        {"another tab", [](HomePictureTest &t) { t.home->menuView()->menuList()->entry(1)->press(); },
            [](HomePictureTest &t) { t.home->menuView()->menuList()->entry(0)->press(); }},
        {"the trash", [](HomePictureTest &t) { t.shelf()->selectTab(1); },
            [](HomePictureTest &t) { t.shelf()->selectTab(0); }},
        {"the sort page over the shelf",
            [](HomePictureTest &) { detachLogged(BookSortPage::goTo(0), QStringLiteral("test")); },
            [](HomePictureTest &t) { t.route()->localRoute()->navigator()->pop(); }},
        {"the shelf scrolled down",
            [](HomePictureTest &t) {
                QScrollBar *bar = t.shelf()->displayView()->itemView()->verticalScrollBar();
                // Until the list is laid out the bar's maximum may be 0, and setting the value to
                // it would then scroll nowhere.
                waitUntil([bar] { return bar->maximum() > 0; });
                bar->setValue(bar->maximum());
            },
            [](HomePictureTest &t) {
                t.shelf()->displayView()->itemView()->verticalScrollBar()->setValue(0);
            }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        QSignalSpy raised(home->sight(), &PageSight::shownChanged);
        step.go(*this);
        EXPECT_TRUE(waitUntil([this] { return !home->showsOpening(); }));
        ASSERT_TRUE(waitUntil([&] { return !raised.isEmpty(); })) << "going there raised nothing";
        // Cleared so that the signal raised on leaving cannot pass for the one expected on coming
        // back.
        raised.clear();
        step.back(*this);
        EXPECT_TRUE(waitUntil([this] { return home->showsOpening(); }));
        ASSERT_TRUE(waitUntil([&] { return !raised.isEmpty(); })) << "coming back raised nothing";
    }
}

// A shelf changed while another tab shows is kept once the shelf shows again; the other tab is not.
TEST_F(HomePictureTest, AShelfChangedBehindAnotherTabIsKeptOnceItShowsAgain)
{
    ManualScheduler scheduler;
    openHome(&scheduler);
    // Each moment the keeper waits is let pass at once.
    auto keepNow = [&](const QImage &before) {
        return keptWhatShows(before, [&scheduler] {
            // Runs on each poll of the wait, so time is advanced only when the keeper has
            // something scheduled.
            if (scheduler.pending() > 0)
                scheduler.advance(FirstFrameKeeper::settleMs);
        });
    };
    ASSERT_TRUE(keepNow(QImage()));
    const QImage shelfPicture = keptPicture();

    QSignalSpy raised(home->sight(), &PageSight::shownChanged);
    home->menuView()->menuList()->entry(1)->press();
    // wait() counts only signals that arrive after it is called, so this relies on the sight being
    // raised from the event loop and not during press().
    ASSERT_TRUE(raised.wait(60000));
    // The book is renamed through the manager, without a dialog, so the shelf's data changes while
    // the other tab stays in front.
    waitFor(bookManager().modifyInfo(first, QStringLiteral("改了名"), std::nullopt, std::nullopt));
    // Lets a full wait of the keeper pass: a picture scheduled for the other tab would be taken
    // now, and a wait started again would still be pending.
    scheduler.advance(FirstFrameKeeper::settleMs);
    EXPECT_EQ(scheduler.pending(), 0u) << "the other tab is waited for";
    // Writes already under way are finished first; otherwise the file could be compared before a
    // wrong picture reached it.
    waitFor(keeper->writesDone());
    EXPECT_TRUE(keptPicture() == shelfPicture) << "the other tab was kept for the next start";

    home->menuView()->menuList()->entry(0)->press();
    // The new name has to be in the shelf's model before the keeper's time is moved on. No time
    // passes on the manual scheduler until keepNow() advances it, so the picture cannot be kept
    // before the spy count is taken.
    ASSERT_TRUE(waitUntil([this] { return row(QStringLiteral("改了名")) >= 0; }));
    EXPECT_TRUE(keepNow(shelfPicture)) << "the changed shelf was not kept once it showed again";
}

} // namespace
