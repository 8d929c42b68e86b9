#include "testkit/wait.h"
#include "widget/button/select_menu_panel.h"

#include <QCoroTimer>
#include <QLabel>

#include <memory>

#include <gtest/gtest.h>

namespace {

void spinFor(int ms)
{
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(ms)));
}

// A panel closed while its data still loads: the load goes on with its own copies of the options
// and the callback, and the entries it builds read them safely.
TEST(SelectMenuPanelTest, PanelDestroyedWhileItsDataLoads)
{
    QWidget window;
    window.resize(400, 300);
    window.show();

    auto alive = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = alive;
    // Every copy of `alive` is inside the panel: its options and its callback.
    auto options = [&alive] {
        SelectMenuOptions made;
        made.itemFormatter = [alive](const QVariant &item) { return item.toString() + QStringLiteral("章"); };
        return made;
    };
    // The data arrives when the test says so, not after a time a loaded machine may outlast.
    auto arrive = std::make_shared<bool>(false);
    auto *panel = new SelectMenuPanel(
        new QLabel(QStringLiteral("排序")),
        [arrive]() -> QCoro::Task<SelectMenuData> {
            while (!*arrive)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return SelectMenuData {0, {QStringLiteral("一"), QStringLiteral("二")}};
        },
        QPointF(), [alive](const QVariant &) { ++*alive; }, MenuPosition::bottomAlignLeft, options(),
        &window);
    alive.reset();
    panel->show();
    panel->controller()->showMenu();
    spinFor(5);

    delete panel;
    // The pending load holds what it reads after its data arrives.
    EXPECT_FALSE(watch.expired());
    *arrive = true;
    // Once loaded, the entries are dropped with the panel gone.
    EXPECT_TRUE(waitUntil([&watch] { return watch.expired(); }));
}

} // namespace
