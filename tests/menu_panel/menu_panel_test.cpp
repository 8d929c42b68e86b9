/*
 * Checks where a menu is placed and how a panel opens, closes and scrolls it. The placement tests
 * call placeMenu with plain rectangles and need no widgets. The panel tests put a MenuPanel into
 * an 800 x 600 window, act on it through clickAt or its controller, and let spin run the event
 * loop before they look, because the menu's data comes from a coroutine.
 */
#include "menu_panel/menu_panel.h"
#include "testkit/case_name.h"
#include "testkit/wait.h"

#include <QApplication>
#include <QCoroTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The anchor and the expected top left corner are both in the coordinates of the area.
struct PlaceCase
{
    const char *name;
    MenuPosition position;
    QRectF anchor;
    QPointF expected;
};

class PlacementTest : public ::testing::TestWithParam<PlaceCase>
{
};

// Menu 100 x 80 in an area of 1000 x 700.
TEST_P(PlacementTest, PlacesByTheTable)
{
    const auto &c = GetParam();
    const QRectF placed = placeMenu(c.position, c.anchor, {100, 80}, {1000, 700});
    EXPECT_EQ(placed.topLeft(), c.expected);
    EXPECT_EQ(placed.size(), QSizeF(100, 80));
}

// Covers 400 to 460 across and 300 to 320 down, away from the edges, so the cases that use it show
// the bare rule of each position.
const QRectF kAnchor(400, 300, 60, 20);

// Above the anchor, y is 300 - 80 = 220; below it, 320. Centred, x is 430 - 50 = 380; aligned
// right, 460 - 100 = 360. In the last case x would be 50 - 100 = -50 and becomes 0, while y would
// be 700 and becomes 700 - 80 = 620.
INSTANTIATE_TEST_SUITE_P(Table, PlacementTest,
    ::testing::Values(PlaceCase {"TopLeft", MenuPosition::topLeft, kAnchor, {300, 220}},
        PlaceCase {"TopAlignLeft", MenuPosition::topAlignLeft, kAnchor, {400, 220}},
        PlaceCase {"TopCenter", MenuPosition::topCenter, kAnchor, {380, 220}},
        PlaceCase {"TopRight", MenuPosition::topRight, kAnchor, {460, 220}},
        PlaceCase {"TopAlignRight", MenuPosition::topAlignRight, kAnchor, {360, 220}},
        PlaceCase {"BottomLeft", MenuPosition::bottomLeft, kAnchor, {300, 320}},
        PlaceCase {"BottomAlignLeft", MenuPosition::bottomAlignLeft, kAnchor, {400, 320}},
        PlaceCase {"BottomCenter", MenuPosition::bottomCenter, kAnchor, {380, 320}},
        PlaceCase {"BottomRight", MenuPosition::bottomRight, kAnchor, {460, 320}},
        PlaceCase {"BottomAlignRight", MenuPosition::bottomAlignRight, kAnchor, {360, 320}},
        // At the right edge: shifted left until it meets the edge.
        PlaceCase {
            "ShiftedFromRightEdge", MenuPosition::bottomAlignLeft, QRectF(960, 100, 30, 20), {900, 120}},
        // Near the top edge: moved down to 0, covering the anchor.
        PlaceCase {"MovedDownFromTopEdge", MenuPosition::topCenter, QRectF(400, 20, 60, 20), {380, 0}},
        // Near the bottom: pushed up.
        PlaceCase {"PushedUpFromBottom", MenuPosition::bottomLeft, QRectF(50, 680, 60, 20), {0, 620}}),
    testkit::CaseName());

// An explicit point replaces the one worked out from the anchor, but is still held inside the
// area: (980, 690) becomes (1000 - 100, 700 - 80), while (10, 10) fits and stays.
TEST(PlacementTest, ExplicitPositionIsKeptInsideAndLargeMenusStickToTheFarEdge)
{
    EXPECT_EQ(placeMenu(MenuPosition::bottomAlignLeft, kAnchor, {100, 80}, {1000, 700}, QPointF(980, 690))
                  .topLeft(),
        QPointF(900, 620));
    EXPECT_EQ(
        placeMenu(MenuPosition::bottomAlignLeft, kAnchor, {100, 80}, {1000, 700}, QPointF(10, 10)).topLeft(),
        QPointF(10, 10));
    // Taller than the area: bottom edge on the area's bottom, top outside.
    EXPECT_EQ(placeMenu(MenuPosition::bottomAlignLeft, kAnchor, {100, 900}, {1000, 700}).topLeft(),
        QPointF(400, -200));
}

// Gives the event loop a few milliseconds, so that coroutines and queued events get their turn
// before the next check.
void spin(int ms = 5)
{
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(ms)));
}

// Sends press and release straight to the target without looking up what lies under the point, so
// the caller decides which widget is hit. On release the button is named as the cause but no
// longer counted as held.
void clickAt(QWidget *target, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class MenuPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _window.resize(800, 600);
        _window.show();
    }

    // The loader keeps its own copy of the data, so a test may change its MenuData afterwards and
    // build a second panel from it.
    MenuPanel *panel(MenuData data, MenuPanel::Options options = {})
    {
        auto *anchor = new QWidget;
        anchor->setFixedSize(80, 30);
        auto *made = new MenuPanel(
            anchor, [data]() -> QCoro::Task<MenuData> { co_return data; }, options, nullptr, &_window);
        // The panel's lower edge is at y = 130, where a menu below it starts, and its left edge is
        // 100 from the window's right side.
        made->setGeometry(700, 100, 80, 30);
        made->show();
        return made;
    }

    QWidget _window;
};

TEST_F(MenuPanelTest, ClickOpensAgainstTheAnchorAndOutsideClickCloses)
{
    QStringList tapped;
    MenuData data {
        {TextMenuItem {QStringLiteral("重命名"), {}, {}, [&] { tapped << QStringLiteral("rename"); }},
            TextMenuItem {QStringLiteral("说明")}}};
    auto *menu = panel(data);
    clickAt(menu, QPoint(10, 10));
    spin();
    ASSERT_NE(menu->menuView(), nullptr);
    EXPECT_TRUE(MenuPanel::openIn(&_window)) << "the open list is not told in its window";
    // bottomAlignLeft, shifted left to fit: 800 - 100.
    EXPECT_EQ(menu->menuView()->geometry().topLeft(), QPoint(700, 130));
    EXPECT_EQ(menu->entryViews().size(), 2);
    EXPECT_EQ(menu->entryViews().at(0)->height(), 40);

    // An entry without action does not close the menu.
    auto *plain = menu->entryViews().at(1);
    clickAt(plain, QPoint(5, 5));
    spin();
    EXPECT_NE(menu->menuView(), nullptr);

    // A click outside closes it and the anchor ignores clicks for a moment.
    clickAt(&_window, QPoint(10, 500));
    spin();
    EXPECT_EQ(menu->menuView(), nullptr);
    EXPECT_FALSE(MenuPanel::openIn(&_window)) << "a closed list is told as open";
    EXPECT_FALSE(menu->isEnabledForPress());
    clickAt(menu, QPoint(10, 10));
    spin();
    EXPECT_EQ(menu->menuView(), nullptr);
    // Waits out the whole pause with 50 ms to spare, so the same click now opens the menu. The
    // short spins before it have to stay well within the pause, or the refused click would open
    // it.
    spin(MenuPanel::outsideDisableMs + 50);
    clickAt(menu, QPoint(10, 10));
    spin();
    ASSERT_NE(menu->menuView(), nullptr);

    // An entry with an action hides the menu, then runs.
    clickAt(menu->entryViews().at(0), QPoint(5, 5));
    spin();
    EXPECT_EQ(menu->menuView(), nullptr);
    EXPECT_EQ(tapped, (QStringList {"rename"}));
}

TEST_F(MenuPanelTest, SelectedIndexScrollsByTheEntryExtent)
{
    MenuData data;
    for (int i = 0; i < 20; ++i)
        data.items << TextMenuItem {QStringLiteral("第%1章").arg(i)};
    data.selectedIndex = 5;
    MenuPanel::Options options;
    // Twenty entries of 40 make 800, so the menu is cut to this height and has to scroll. Entry 5
    // starts at 5 * 40 = 200, which is short of the end of the list and can be reached exactly.
    options.maxHeight = 224;
    options.itemExtent = 40;
    auto *menu = panel(data, options);
    menu->controller()->showMenu();
    spin();
    ASSERT_NE(menu->menuView(), nullptr);
    EXPECT_EQ(menu->menuView()->height(), 224);
    EXPECT_EQ(menu->scrollOffset(), 200);
    menu->controller()->hideMenu();
    data.selectedIndex = 0;
    auto *top = panel(data, options);
    top->controller()->showMenu();
    spin();
    EXPECT_EQ(top->scrollOffset(), 0);
}

TEST_F(MenuPanelTest, OnTapReplacesOpeningButRightClickStillOpensAtThePointer)
{
    int taps = 0;
    MenuPanel::Options options;
    // With this set, a left click runs it and opens nothing.
    options.onTap = [&] { ++taps; };
    options.enablePointer = true;
    int shows = 0;
    int hides = 0;
    options.onShow = [&] { ++shows; };
    options.onHide = [&] { ++hides; };
    auto *menu = panel(MenuData {{TextMenuItem {QStringLiteral("删除")}}}, options);
    clickAt(menu, QPoint(10, 10));
    spin();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(menu->menuView(), nullptr);
    clickAt(menu, QPoint(20, 20), Qt::RightButton);
    spin();
    ASSERT_NE(menu->menuView(), nullptr);
    // At the pointer (720, 120), pushed left to fit the 800 wide window.
    EXPECT_EQ(menu->menuView()->geometry().topLeft(), QPoint(700, 120));
    // One show in all: the left click before did not count as one.
    EXPECT_EQ(shows, 1);
    menu->controller()->hideMenu();
    // There is no spin before this check: onHide has to run within hideMenu itself.
    EXPECT_EQ(hides, 1);
}

} // namespace
