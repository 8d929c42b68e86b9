/*
 * Covers the signal by which a page tells that what it shows may have changed. Lookup climbs from
 * a widget to the page it lies in, raises are gathered and sent on a later turn of the event loop,
 * and changes to the page itself, such as a resize, raise the same signal. The fixture waits out
 * the signal of the first showing, so the tests count only what they cause.
 */
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "tool/theme/theme_provider.h"
#include "widget/page/page_sight.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A page with a view two levels down in it, shown in a window of its own.
class PageSightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        page = new QWidget;
        layout->addWidget(page);
        auto *column = new QVBoxLayout(page);
        auto *box = new QWidget;
        column->addWidget(box);
        view = new QLabel(QStringLiteral("书架"), box);
        // The lambda reads opening at call time, so a test changes the answer by setting the
        // field.
        sight = new PageSight(page, [this] { return opening; });
        // The page shown with the window is heard before the test begins.
        QSignalSpy shown(sight, &PageSight::shownChanged);
        window.show();
        // Without this wait the signal of the first showing could reach a test's own spy and raise
        // its count.
        ASSERT_TRUE(shown.wait(5000)) << "the page shown was not heard";
    }

    QWidget window;
    // The page, the view and the box between them hang below window in Qt's parent tree and are
    // deleted with it, so plain pointers are enough.
    QWidget *page = nullptr;
    QLabel *view = nullptr;
    PageSight *sight = nullptr;
    bool opening = true;
};

TEST_F(PageSightTest, ViewsInThePageRaiseItsSignalOnceATurn)
{
    EXPECT_EQ(PageSight::of(view), sight);
    EXPECT_EQ(PageSight::of(page), sight);
    EXPECT_EQ(PageSight::of(&window), nullptr) << "the window above the page has no sight";

    QSignalSpy heard(sight, &PageSight::shownChanged);
    PageSight::raise(view);
    PageSight::raise(view);
    sight->changed();
    EXPECT_TRUE(heard.isEmpty()) << "the signal comes on a later turn, not inside the raise";
    ASSERT_TRUE(heard.wait(5000));
    // Anything queued behind the first signal has run by the time this call comes back.
    QMetaObject::invokeMethod(
        &window, [] {}, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.count(), 1) << "three raises of one turn are one signal";

    PageSight::raise(view);
    ASSERT_TRUE(heard.wait(5000)) << "a raise of a later turn is heard again";
    EXPECT_EQ(heard.count(), 2);

    // A view in no page: nobody hears it, nothing fails.
    QLabel alone(QStringLiteral("外面"));
    PageSight::raise(&alone);
    PageSight::raise(nullptr);
}

TEST_F(PageSightTest, ItAnswersWhetherThePageShowsWhatItOpensWith)
{
    EXPECT_TRUE(sight->showsOpening());
    opening = false;
    EXPECT_FALSE(sight->showsOpening());
    PageSight plain(new QWidget(page));
    EXPECT_TRUE(plain.showsOpening()) << "a page that does not say always shows what it opens with";
}

struct PageChangeCase
{
    const char *name;
    std::function<void(QWidget &window, QWidget &page)> change;
    // Empty when the change needs no undoing; set where it would outlive the test's window.
    std::function<void()> undo;
};

class PageSightChangeTest
    : public PageSightTest
    , public ::testing::WithParamInterface<PageChangeCase>
{
};

TEST_P(PageSightChangeTest, ThePagesOwnChangesRaiseIt)
{
    const PageChangeCase &c = GetParam();
    QSignalSpy heard(sight, &PageSight::shownChanged);
    c.change(window, *page);
    EXPECT_TRUE(heard.wait(5000)) << "the page's change was not heard";
    if (c.undo)
        c.undo();
}

INSTANTIATE_TEST_SUITE_P(Changes, PageSightChangeTest,
    ::testing::Values(
        PageChangeCase {"window resized", [](QWidget &window, QWidget &) { window.resize(500, 360); }, {}},
        PageChangeCase {"window shown again after a hide",
            [](QWidget &window, QWidget &) {
                // Both calls come in one turn, and the test asks only that at least one signal
                // follows.
                window.hide();
                window.show();
            },
            {}},
        PageChangeCase {"theme switched",
            [](QWidget &, QWidget &) {
                // Picks the theme that is not current, so the call is a real switch whichever
                // theme is in force when the test begins.
                const bool night = ThemeProvider::instance()->currentId() == QStringLiteral("night");
                ThemeProvider::instance()->changeTheme(
                    night ? QStringLiteral("day") : QStringLiteral("night"));
            },
            [] { ThemeProvider::instance()->changeTheme(QStringLiteral("day")); }}),
    testkit::CaseName());

} // namespace
