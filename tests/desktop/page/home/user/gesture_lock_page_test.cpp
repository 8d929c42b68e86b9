/*
 * Tests the gesture lock at two levels: the view model called directly with a hand-moved clock,
 * and the real page in a window, drawn on with simulated mouse events. The page type picks the
 * path. Type open takes the same drawing twice and stores it; close and verify compare a drawing
 * with the stored one, and close then removes it. Both levels read the outcome from GestureLock
 * and from the value the page goes back with, and both check that the drawn points cannot be found
 * in plain form.
 */
#include "desktop/page/home/login/login_link.h"
#include "desktop/page/home/user/gesture_recognize_page.h"
#include "desktop/page/home/user/vm/gesture_recognize_page_vm.h"
#include "module/helper/gesture_lock.h"
#include "testkit/case_name.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/detach_logged.h"
#include "user_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/gesture/gesture_view.h"
#include "widget/route/navigator_view.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Leaves vm empty until startAs(), because the page type has to be in the screen's data before the
// view model starts.
class GestureVmTest : public UserFixture
{
protected:
    void TearDown() override
    {
        // The view model goes first, while the clock it points to and the base fixture are still
        // there.
        vm.reset();
        UserFixture::TearDown();
    }

    // Passes the type as an int in the page data. With nullopt the data stays unset, as when the
    // page is opened without any.
    void startAs(std::optional<GesturePageType> type)
    {
        vm = std::make_unique<GestureRecognizePageVm>(&clock);
        if (type)
            screen.data = int(*type);
        start(*vm, screen);
    }

    // The raw stored value, or an empty string if there is none, read past GestureLock to see what
    // was really written.
    static QString storedLock() { return kv().readString(setting_keys::gestureLock(), QString()); }

    ScreenHost screen;
    ManualScheduler clock;
    std::unique_ptr<GestureRecognizePageVm> vm;
};

TEST_F(GestureVmTest, SettingTakesTheSameDrawingTwiceAndStoresItHashed)
{
    startAs(GesturePageType::open);
    EXPECT_EQ(vm->title(), QStringLiteral("设置图案密码"));
    EXPECT_FALSE(vm->showForget());
    EXPECT_TRUE(vm->closable());

    // Three points are one too few. This is an error text and not an info message, and the page
    // stays at the first drawing; the next touch clears the text.
    waitFor(vm->checkGesture({0, 1, 2}));
    EXPECT_EQ(vm->errorText(), QStringLiteral("至少连续绘制4个点"));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(vm->title(), QStringLiteral("设置图案密码"));
    vm->panDown();
    EXPECT_TRUE(vm->errorText().isEmpty());

    waitFor(vm->checkGesture({0, 1, 2, 5}));
    EXPECT_EQ(infos, QStringList {QStringLiteral("继续输入第二次图案")});
    EXPECT_EQ(vm->title(), QStringLiteral("确认图案密码"));
    EXPECT_TRUE(vm->showForget());
    EXPECT_TRUE(vm->isRestart());

    // A mismatch stores nothing but keeps the first drawing, so repeating {0, 1, 2, 5} once more
    // is enough to finish.
    waitFor(vm->checkGesture({0, 1, 2, 4}));
    EXPECT_EQ(vm->errorText(), QStringLiteral("两次绘制不一致，请重新绘制"));
    EXPECT_FALSE(GestureLock::isSet());
    waitFor(vm->checkGesture({0, 1, 2, 5}));
    EXPECT_EQ(infos.last(), QStringLiteral("设置成功"));
    EXPECT_EQ(screen.backs, QList<QVariant> {int(GesturePageType::open)});
    EXPECT_TRUE(GestureLock::isSet());
    EXPECT_FALSE(storedLock().contains(QStringLiteral("0,1,2,5")));
    EXPECT_TRUE(
        leakedSecrets({QStringLiteral("0,1,2,5"), QStringLiteral("0, 1, 2, 5"), QStringLiteral("[0,1,2,5]")})
            .isEmpty());
}

TEST_F(GestureVmTest, RestartingForgetsTheFirstDrawing)
{
    startAs(GesturePageType::open);
    waitFor(vm->checkGesture({0, 1, 2, 5}));
    vm->restart();
    EXPECT_EQ(vm->title(), QStringLiteral("设置图案密码"));
    EXPECT_FALSE(vm->showForget());
    EXPECT_FALSE(vm->isRestart());
    // Has to be taken as a first drawing again. If the old one were still held, this would be
    // reported as a mismatch.
    waitFor(vm->checkGesture({6, 7, 8, 5}));
    EXPECT_EQ(vm->title(), QStringLiteral("确认图案密码"));
    waitFor(vm->checkGesture({6, 7, 8, 5}));
    EXPECT_EQ(screen.backs, QList<QVariant> {int(GesturePageType::open)});
    EXPECT_TRUE(waitFor(GestureLock::check({6, 7, 8, 5})));
}

// One page type that checks against a stored pattern, with the title and the error text it should
// show.
struct StoredCase
{
    const char *name;
    GesturePageType type;
    QString title;
    QString wrongText;
};

class GestureStoredTest
    : public GestureVmTest
    , public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(GestureStoredTest, OnlyTheStoredPatternPassesAndFiveWrongOnesWait)
{
    const StoredCase &c = GetParam();
    // Stored before the page starts, so it finds a pattern to check against.
    waitFor(GestureLock::store({0, 1, 2, 5}));
    startAs(c.type);
    EXPECT_EQ(vm->title(), c.title);
    EXPECT_TRUE(vm->showForget());
    EXPECT_FALSE(vm->isRestart());
    EXPECT_EQ(vm->closable(), c.type == GesturePageType::close);

    waitFor(vm->checkGesture({2, 1, 0, 5}));
    EXPECT_EQ(vm->errorText(), c.wrongText);
    // Starts at 1 because one wrong try was made above: with a limit of 5, that one and four here
    // use up the tries.
    for (int i = 1; i < GestureLock::triesBeforeWait; ++i)
        waitFor(vm->checkGesture({2, 1, 0, 5}));
    // Even the right pattern waits now.
    waitFor(vm->checkGesture({0, 1, 2, 5}));
    EXPECT_EQ(vm->errorText(), QStringLiteral("错误次数过多，请30秒后再试"));
    EXPECT_TRUE(screen.backs.isEmpty());
    // Moves the hand-driven clock over the whole wait, so the test does not sit through 30 real
    // seconds.
    clock.advance(GestureLock::waitMs);

    waitFor(vm->checkGesture({0, 1, 2, 5}));
    // Closing goes back with its type and removes the lock. Verifying goes back with an invalid
    // QVariant and keeps it.
    if (c.type == GesturePageType::close) {
        EXPECT_EQ(screen.backs, QList<QVariant> {int(GesturePageType::close)});
        EXPECT_EQ(infos.last(), QStringLiteral("验证成功"));
        EXPECT_FALSE(GestureLock::isSet());
    } else {
        ASSERT_EQ(screen.backs.size(), 1);
        EXPECT_FALSE(screen.backs.first().isValid());
        EXPECT_TRUE(GestureLock::isSet());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GestureStoredTest,
    ::testing::Values(StoredCase {"close", GesturePageType::close, QStringLiteral("验证图案密码"),
                          QStringLiteral("图案验证错误")},
        StoredCase {"verify", GesturePageType::verify, QStringLiteral("输入图案密码"),
            QStringLiteral("图案密码验证错误")}),
    testkit::CaseName());

TEST_F(GestureVmTest, WithoutPageDataItUnlocksAndCannotBeLeft)
{
    // Missing page data falls back to verify, the strict mode, in which close() must not go back.
    startAs(std::nullopt);
    EXPECT_EQ(vm->type(), GesturePageType::verify);
    vm->close();
    EXPECT_TRUE(screen.backs.isEmpty());
    // No pattern stored: nothing matches.
    waitFor(vm->checkGesture({0, 1, 2, 5}));
    EXPECT_EQ(vm->errorText(), QStringLiteral("图案密码验证错误"));
}

// The page in a window of the test, drawn on with the mouse.
class GesturePageTest : public UserFixture
{
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        window = new QWidget;
        window->resize(1036, 729);
        root = new RouteNavigator(window);
        // A bottom entry for the navigator, so the gesture page opens on top of something and has
        // a place to return to.
        root->push(QStringLiteral("/"));
        Routes::setRoot(root);
        view = new NavigatorView(root,
            PageTable({GestureRecognizePage::getPage(), GestureRecognizePage::getVerifyPage()}), std::nullopt,
            window);
        view->setGeometry(window->rect());
        overlay = new OverlayHost(window);
        window->show();
    }
    void TearDown() override
    {
        // The navigator is a child of the window and is deleted with it, so Routes must let go of
        // it first. The events still queued are then run before the base fixture is taken down.
        Routes::setRoot(nullptr);
        delete window;
        QCoreApplication::processEvents();
        UserFixture::TearDown();
    }

    void open(GesturePageType type)
    {
        closed = false;
        answer.reset();
        // Takes its values as parameters, not captures: the coroutine is still waiting for the
        // page's answer when open() returns and this lambda is destroyed, but parameters live on
        // in the coroutine's frame.
        auto going = [](GesturePageTest *test, GesturePageType type) -> QCoro::Task<> {
            const std::optional<GesturePageType> result = co_await GestureRoutes::gotoRecognize(type);
            test->answer = result;
            // Kept apart from answer, because a successful verify also answers nullopt and could
            // not be told from a page still open.
            test->closed = true;
        };
        // Not waited for, as it ends only when the page closes, and the test has yet to draw on
        // it.
        detachLogged(going(this, type), QStringLiteral("test.open"));
        ASSERT_TRUE(waitUntil([&] { return page() && page()->isReady(); }));
    }

    // Null while another widget, or none, is on top, so open() tests it before asking whether the
    // page is ready.
    GestureRecognizePage *page() const { return qobject_cast<GestureRecognizePage *>(view->topWidget()); }

    // Presses on the first point, drags through the others and lets go on the last.
    void draw(const QList<int> &points)
    {
        QWidget *pad = page()->pad()->lineView();
        // Points are numbered row by row in a 3 × 3 grid with cells of 96 pixels, and 48 is the
        // middle of a cell. Point 5 is column 2, row 1, so its centre is (240, 144).
        auto centre = [](int index) { return QPoint(48 + 96 * (index % 3), 48 + 96 * (index / 3)); };
        QTest::mousePress(pad, Qt::LeftButton, {}, centre(points.first()));
        for (int point : points)
            QTest::mouseMove(pad, centre(point));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, centre(points.last()));
    }

    QWidget *window = nullptr;
    RouteNavigator *root = nullptr;
    NavigatorView *view = nullptr;
    OverlayHost *overlay = nullptr;
    bool closed = false;
    std::optional<GesturePageType> answer;
};

TEST_F(GesturePageTest, APatternDrawnTwiceWithTheMouseIsSetAndThenUnlocks)
{
    open(GesturePageType::open);
    EXPECT_TRUE(page()->closeButton()->isVisible());
    draw({0, 1, 2});
    EXPECT_EQ(page()->errorLabel()->text(), QStringLiteral("至少连续绘制4个点"));
    draw({0, 1, 2, 5});
    // The drawing {0, 1, 2, 5} also clears the error left by the short one before it.
    EXPECT_TRUE(page()->errorLabel()->text().isEmpty());
    EXPECT_EQ(page()->titleLabel()->text(), QStringLiteral("确认图案密码"));
    EXPECT_EQ(page()->forgetButton()->text(), QStringLiteral("重新设置"));
    draw({0, 1, 2, 5});
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(answer, GesturePageType::open);
    EXPECT_TRUE(GestureLock::isSet());

    open(GesturePageType::verify);
    EXPECT_FALSE(page()->closeButton()->isVisible());
    EXPECT_EQ(page()->forgetButton()->text(), QStringLiteral("账号密码验证"));
    // Escape must not get past the lock; closed is checked below, after a wrong drawing has been
    // refused too.
    QTest::keyClick(page(), Qt::Key_Escape);
    draw({0, 1, 2, 4});
    ASSERT_TRUE(
        waitUntil([&] { return page()->errorLabel()->text() == QStringLiteral("图案密码验证错误"); }));
    EXPECT_FALSE(closed);
    draw({0, 1, 2, 5});
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // Verify closes without a value, so it is closed that shows the unlock went through.
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_TRUE(leakedSecrets({QStringLiteral("0,1,2,5"), QStringLiteral("0, 1, 2, 5")}).isEmpty());
}

} // namespace
