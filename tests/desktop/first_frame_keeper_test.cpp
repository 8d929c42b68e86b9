#include "desktop/platform/first_frame/first_frame_file.h"
#include "desktop/tool/window/window_size.h"
#include "menu_panel/menu_panel.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/kept_picture.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/event/events.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/overlay/overlay_host.h"
#include "widget/page/page_sight.h"
#include "widget/route/navigator_view.h"
#include "window/first_frame_keeper.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QList>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class FirstFrameKeeperTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        window.setStyleSheet(QStringLiteral("background: #2a6f97; color: #fefae0;"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("墨岚创作 — 书架")));
        available = window.screen()->availableGeometry();
        next = WindowSizes::place(
            WindowSizes::loadWindowSize(), WindowSizes::getMinimumSize().toSize(), available);
        label = window.findChild<QLabel *>();
        window.resize(next.size());
        window.show();
        file = path(QStringLiteral("cache/Zerapond/first_frame.bin"));
    }

    // Takes the picture and waits for its write.
    bool takeAndWait(FirstFrameKeeper &keeper)
    {
        QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
        keeper.take();
        EXPECT_TRUE(kept.wait(60000));
        return !kept.isEmpty() && kept.first().first().toBool();
    }

    // The home page comes on top with its sight and its moment passes: a first picture is kept.
    void firstVisit(FirstFrameKeeper &keeper, QSignalSpy &kept, PageSight *sight)
    {
        keeper.pageShown(QStringLiteral("/home"), sight);
        scheduler.advance(FirstFrameKeeper::settleMs);
        ASSERT_TRUE(kept.wait(60000));
        ASSERT_TRUE(QFile::exists(file));
    }

    // A change the sight told is waited to settle, and the moment passes.
    bool changeSettles()
    {
        const bool waited = waitUntil([&] { return scheduler.pending() == 1u; });
        scheduler.advance(FirstFrameKeeper::settleMs);
        return waited;
    }

    QImage keptPixels() const { return testkit::keptPicture(file); }
    QImage shownPixels() { return testkit::shownPicture(&window); }

    // The file's identity: a write replaces it with a new one.
    ino_t inode() const
    {
        struct stat info
        {
        };
        return ::stat(file.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
    }

    ManualScheduler scheduler;
    QWidget window;
    QLabel *label = nullptr;
    QRect available;
    QRect next;
    QString file;
};

TEST_F(FirstFrameKeeperTest, keepsTheWindowsPixelsWhereTheNextStartOpensIt)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    ASSERT_TRUE(takeAndWait(keeper));

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const auto header = FirstFrameFile::parseHeader(data, size_t(bytes.size()));
    ASSERT_TRUE(header);
    FirstFrameFile::Header expected;
    expected.width = uint32_t(next.width());
    expected.height = uint32_t(next.height());
    expected.x = next.x();
    expected.y = next.y();
    expected.rootWidth = uint32_t(window.screen()->virtualSize().width());
    expected.rootHeight = uint32_t(window.screen()->virtualSize().height());
    EXPECT_EQ(*header, expected);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage kept(
        data + FirstFrameFile::headerSize, int(header->width), int(header->height), QImage::Format_RGB32);
    EXPECT_TRUE(kept == shown) << "the kept pixels are not the window's";
    // What the window showed is no other user's to read.
    EXPECT_EQ(std::filesystem::status(file.toStdString()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FirstFrameKeeperTest, aWindowTheNextStartOpensAtAnotherSizeRemovesTheKeptPicture)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    ASSERT_TRUE(takeAndWait(keeper));
    ASSERT_TRUE(QFile::exists(file));

    window.resize(next.size() - QSize(40, 30));
    EXPECT_FALSE(takeAndWait(keeper));
    EXPECT_FALSE(QFile::exists(file)) << "a picture of another size than the next window stayed";
}

// The next start may be another account's: the last one's home page is not kept past a login or logout.
TEST_F(FirstFrameKeeperTest, aLoginOrLogoutRemovesTheKeptPictureAtOnce)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    ASSERT_TRUE(takeAndWait(keeper));
    ASSERT_TRUE(QFile::exists(file));

    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    EventBus::instance().send(EventMasterStatus());
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_FALSE(kept.first().first().toBool());
    EXPECT_FALSE(QFile::exists(file)) << "the last account's home page stayed for the next start";
}

TEST_F(FirstFrameKeeperTest, theHomePageComingOnTopKeepsAPictureOnceItHasStayed)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    keeper.pageShown(QStringLiteral("/write"));
    keeper.pageShown(QStringLiteral("/home"));
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_TRUE(kept.first().first().toBool());
    EXPECT_TRUE(QFile::exists(file));
}

// The moment the home page settles is waited on the given scheduler.
TEST_F(FirstFrameKeeperTest, aCoveredHomePageIsPicturedOnceWhatCoversItHasGone)
{
    OverlayHost overlay(&window);
    FirstFrameKeeper keeper(&window, &overlay, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    overlay.showLoading();
    keeper.pageShown(QStringLiteral("/home"));
    scheduler.advance(FirstFrameKeeper::settleMs);
    EXPECT_EQ(scheduler.pending(), 1u) << "the covered page was taken, or the keeper gave up on it";
    waitFor(keeper.writesDone());
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_FALSE(QFile::exists(file)) << "the covered page was written";

    overlay.dismissLoading();
    scheduler.advance(FirstFrameKeeper::settleMs);
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_TRUE(kept.first().first().toBool());
    EXPECT_TRUE(QFile::exists(file));
}

struct KeeperUnseenCase
{
    const char *name;
    // Keeps the picture nowhere.
    bool noFile;
    // Done to the window before the home page comes on top.
    void (*before)(QWidget &window);
};

class FirstFrameKeeperUnseenTest
    : public FirstFrameKeeperTest
    , public ::testing::WithParamInterface<KeeperUnseenCase>
{
};

// A home page that cannot be kept is not waited for while a toast lasts over it: its moment is not
// waited again and again for nothing.
TEST_P(FirstFrameKeeperUnseenTest, aCoveredPageThatCannotBeKeptIsNotWaitedFor)
{
    const KeeperUnseenCase &c = GetParam();
    OverlayHost overlay(&window);
    FirstFrameKeeper keeper(&window, &overlay, c.noFile ? QString() : file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    c.before(window);
    overlay.showLoading();
    keeper.pageShown(QStringLiteral("/home"));
    scheduler.advance(FirstFrameKeeper::settleMs);
    EXPECT_EQ(scheduler.pending(), 0u) << "the moment is waited again";
    waitFor(keeper.writesDone());
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Unseen, FirstFrameKeeperUnseenTest,
    ::testing::Values(KeeperUnseenCase {"no file to keep it in", true, [](QWidget &) {}},
        KeeperUnseenCase {"window hidden", false,
            [](QWidget &window) {
                window.hide();
                // Something that still covers it: the waiting ring hides with the window, a modal
                // dialog of its own does not.
                auto *dialog = new QDialog(&window);
                dialog->setWindowModality(Qt::ApplicationModal);
                dialog->show();
            }},
        KeeperUnseenCase {"window minimised", false, [](QWidget &window) { window.showMinimized(); }}),
    testkit::CaseName());

struct KeeperVisitCase
{
    const char *name;
    // What happens after the home page came on top, before the moment has passed.
    void (*after)(FirstFrameKeeper &keeper, QWidget &window);
};

class FirstFrameKeeperVisitTest
    : public FirstFrameKeeperTest
    , public ::testing::WithParamInterface<KeeperVisitCase>
{
};

// Leaving the home page before it settled takes nothing, whatever happens to the window away from it.
TEST_P(FirstFrameKeeperVisitTest, nothingIsKeptOfAHomePageLeftBeforeItSettled)
{
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    keeper.pageShown(QStringLiteral("/home"));
    scheduler.advance(FirstFrameKeeper::settleMs / 2);
    keeper.pageShown(QStringLiteral("/write"));
    GetParam().after(keeper, window);
    scheduler.advance(FirstFrameKeeper::settleMs * 4);
    EXPECT_EQ(scheduler.pending(), 0u);
    // A wrong write asked meanwhile would still be on the writer.
    waitFor(keeper.writesDone());
    for (const QList<QVariant> &heard : kept)
        EXPECT_FALSE(heard.first().toBool()) << "a picture was written";
    EXPECT_FALSE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Visits, FirstFrameKeeperVisitTest,
    ::testing::Values(KeeperVisitCase {"nothing more", [](FirstFrameKeeper &, QWidget &) {}},
        KeeperVisitCase {"window resized away from home",
            [](FirstFrameKeeper &, QWidget &window) { window.resize(window.size() - QSize(10, 10)); }},
        KeeperVisitCase {"window maximised away from home",
            [](FirstFrameKeeper &, QWidget &window) { window.showMaximized(); }}),
    testkit::CaseName());

// A moment that passed while the window was hidden (to the tray) took nothing: once the window is shown
// again on the home page, the moment is waited anew and the picture kept.
TEST_F(FirstFrameKeeperTest, aHomePageHiddenWhenItsMomentCameIsKeptOnceShownAgain)
{
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    keeper.pageShown(QStringLiteral("/home"), new PageSight(&window));
    window.hide();
    scheduler.advance(FirstFrameKeeper::settleMs);
    waitFor(keeper.writesDone());
    EXPECT_TRUE(kept.isEmpty()) << "the hidden window was taken";

    window.show();
    ASSERT_TRUE(waitUntil([&] { return scheduler.pending() == 1u; }))
        << "the window shown again is not waited for";
    scheduler.advance(FirstFrameKeeper::settleMs);
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_TRUE(kept.first().first().toBool());
    EXPECT_TRUE(QFile::exists(file));
}

// The next start opens at the new size, which the kept picture no longer fits.
TEST_F(FirstFrameKeeperTest, aResizeAwayFromTheHomePageRemovesThePicture)
{
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    keeper.pageShown(QStringLiteral("/home"));
    ASSERT_TRUE(takeAndWait(keeper));
    keeper.pageShown(QStringLiteral("/write"));
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    window.resize(window.size() - QSize(20, 20));
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_FALSE(kept.first().first().toBool());
    EXPECT_FALSE(QFile::exists(file)) << "a picture of the old size stayed";
}

TEST_F(FirstFrameKeeperTest, oneVisitWritesOnceAndAnUnchangedPictureIsNotWrittenAgain)
{
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    keeper.pageShown(QStringLiteral("/home"));
    scheduler.advance(FirstFrameKeeper::settleMs);
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_EQ(scheduler.pending(), 0u) << "the keeper takes the page again without a change";
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));

    // A way back to the page that shows the same: nothing is written.
    keeper.pageShown(QStringLiteral("/write"));
    keeper.pageShown(QStringLiteral("/home"));
    scheduler.advance(FirstFrameKeeper::settleMs);
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_EQ(inode(), first) << "the same picture was written again";

    label->setText(QStringLiteral("墨岚创作 — 新书"));
    keeper.take();
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_NE(inode(), first) << "a changed page was not written";
}

// Clearing the cache deletes the picture: the same page is written again, though its pixels are those
// the keeper last wrote.
TEST_F(FirstFrameKeeperTest, aPictureClearedWithTheCacheIsWrittenAgain)
{
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    ASSERT_TRUE(takeAndWait(keeper));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(takeAndWait(keeper));
    EXPECT_TRUE(QFile::exists(file)) << "the unchanged page was taken for the deleted file";
}

// The home page stays behind the pattern lock: nothing of it is kept for the next start.
TEST_F(FirstFrameKeeperTest, aPatternLockRemovesThePictureAndKeepsNone)
{
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    ASSERT_TRUE(takeAndWait(keeper));
    ASSERT_TRUE(waitFor(kv().setString(setting_keys::gestureLock(), QStringLiteral("pbkdf2-sha256$1$a$b"))));
    EXPECT_FALSE(takeAndWait(keeper));
    EXPECT_FALSE(QFile::exists(file)) << "the home page behind the lock stayed for the next start";

    // A keeper of a later start with the lock set removes what an earlier one left.
    QFile left(file);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("left");
    left.close();
    FirstFrameKeeper later(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy removed(&later, &FirstFrameKeeper::pictureKept);
    ASSERT_TRUE(removed.wait(60000));
    EXPECT_FALSE(QFile::exists(file));
}

// What the home page shows is followed through its sight while it is on top: a change is taken once it
// has settled; a change of the page while another is on top is not waited for.
TEST_F(FirstFrameKeeperTest, theHomePagesSightIsFollowedWhileItIsOnTop)
{
    auto *sight = new PageSight(&window);
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    ASSERT_NO_FATAL_FAILURE(firstVisit(keeper, kept, sight));
    const ino_t first = inode();

    label->setText(QStringLiteral("墨岚创作 — 新书"));
    PageSight::raise(label);
    ASSERT_TRUE(changeSettles()) << "the change is not waited to settle";
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_TRUE(kept.last().first().toBool());
    EXPECT_NE(inode(), first) << "the changed page was not written";
    EXPECT_TRUE(keptPixels() == shownPixels()) << "the kept pixels are not the changed page's";

    keeper.pageShown(QStringLiteral("/write"));
    QSignalSpy heard(sight, &PageSight::shownChanged);
    label->setText(QStringLiteral("墨岚创作 — 又一本"));
    PageSight::raise(label);
    ASSERT_TRUE(heard.wait(60000));
    EXPECT_EQ(scheduler.pending(), 0u) << "a change of the page below another was waited for";
}

// The new size is heard through the home page's sight: the next start opens at the size the window was
// saved with, which the picture of the new size no longer fits.
TEST_F(FirstFrameKeeperTest, aResizeOfTheHomePageIsHeardThroughItsSight)
{
    auto *sight = new PageSight(&window);
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    ASSERT_NO_FATAL_FAILURE(firstVisit(keeper, kept, sight));

    window.resize(next.size() - QSize(40, 30));
    ASSERT_TRUE(changeSettles()) << "the new size is not waited to settle";
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_FALSE(kept.last().first().toBool());
    EXPECT_FALSE(QFile::exists(file)) << "a picture of another size than the next window stayed";
}

// The next start opens the home page on what it opens with (the shelf's tab, at its top): while it shows
// something else, nothing of it is kept and the last picture stays, until it shows that again.
TEST_F(FirstFrameKeeperTest, aHomePageShowingSomethingElseThanItOpensWithKeepsTheLastPicture)
{
    auto opening = std::make_shared<bool>(true);
    auto *sight = new PageSight(&window, [opening] { return *opening; });
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    ASSERT_NO_FATAL_FAILURE(firstVisit(keeper, kept, sight));
    const ino_t first = inode();

    *opening = false;
    label->setText(QStringLiteral("墨岚创作 — 设置"));
    sight->changed();
    ASSERT_TRUE(changeSettles());
    EXPECT_EQ(scheduler.pending(), 0u) << "the moment is waited again for a view that is not kept";
    waitFor(keeper.writesDone());
    EXPECT_EQ(kept.count(), 1) << "a view the next start does not open with was kept";
    EXPECT_EQ(inode(), first) << "the last picture did not stay";

    *opening = true;
    label->setText(QStringLiteral("墨岚创作 — 书架上的新书"));
    sight->changed();
    ASSERT_TRUE(changeSettles());
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_NE(inode(), first) << "the view shown again was not kept";
    EXPECT_TRUE(keptPixels() == shownPixels());
}

struct KeeperCoverCase
{
    const char *name;
    // Opens what covers the pages of `navigator` in `window`; gives back what closes it.
    std::function<std::function<void()>(QWidget &window, RouteNavigator &navigator)> cover;
};

class FirstFrameKeeperCoverTest
    : public FirstFrameKeeperTest
    , public ::testing::WithParamInterface<KeeperCoverCase>
{
};

// A dialog or a menu over the home page is not taken with it: the page is taken once it has gone.
TEST_P(FirstFrameKeeperCoverTest, aHomePageUnderADialogOrAMenuIsTakenOnceItHasGone)
{
    RouteNavigator navigator;
    NavigatorView pages(&navigator, PageTable(), std::nullopt, &window);
    pages.setGeometry(window.rect());
    pages.show();
    struct RestoreRoot
    {
        RouteNavigator *root = Routes::root();
        ~RestoreRoot() { Routes::setRoot(root); }
    } restore;
    Routes::setRoot(&navigator);
    FirstFrameKeeper keeper(&window, nullptr, file, nullptr, &scheduler);
    keeper.follow(&pages);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    navigator.push(QStringLiteral("/home"));

    const std::function<void()> uncover = GetParam().cover(window, navigator);
    scheduler.advance(FirstFrameKeeper::settleMs);
    EXPECT_EQ(scheduler.pending(), 1u) << "the covered page was taken, or the keeper gave up on it";
    waitFor(keeper.writesDone());
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_FALSE(QFile::exists(file)) << "the covered page was written";

    uncover();
    scheduler.advance(FirstFrameKeeper::settleMs);
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_TRUE(kept.first().first().toBool());
    EXPECT_TRUE(keptPixels() == shownPixels()) << "the kept pixels are not the uncovered page's";
}

INSTANTIATE_TEST_SUITE_P(Covers, FirstFrameKeeperCoverTest,
    ::testing::Values(KeeperCoverCase {"a dialog",
                          [](QWidget &, RouteNavigator &navigator) -> std::function<void()> {
                              auto *dialog = new ConfirmDialog(
                                  {QStringLiteral("删除书籍"), QStringLiteral("是否确认删除？")});
                              dialog->open();
                              EXPECT_FALSE(navigator.top()->isPage()) << "the dialog is not over the pages";
                              return [&navigator] { navigator.pop(); };
                          }},
        KeeperCoverCase {"a menu",
            [](QWidget &window, RouteNavigator &) -> std::function<void()> {
                auto *menu = new MenuPanel(
                    new QWidget,
                    []() -> QCoro::Task<MenuData> {
                        MenuData data;
                        data.items << TextMenuItem {QStringLiteral("书籍设置")};
                        co_return data;
                    },
                    {}, nullptr, &window);
                menu->controller()->showMenu();
                EXPECT_TRUE(waitUntil([menu] { return menu->menuView() && menu->menuView()->isVisible(); }));
                return [menu] { menu->controller()->hideMenu(); };
            }}),
    testkit::CaseName());

} // namespace
