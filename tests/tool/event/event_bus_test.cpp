/*
 * Checks that events sent on the shared bus arrive from the Qt event loop and not inside send,
 * that the event's type picks the receivers, and that a registration ends with its cancel function
 * or its context object. A test sends, spins the loop, then compares what its receivers recorded.
 * The last test joins the bus to EventMonitor and a manual clock, so both the loop and the clock
 * must be moved before a refresh can show.
 */
#include "testkit/clock/manual_scheduler.h"
#include "tool/event/event_bus.h"
#include "tool/event/event_monitor.h"
#include "tool/event/events.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Two passes, so that work queued while the first one runs gets its turn before the test looks at
// the results.
void runEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class EventBusTest : public ::testing::Test
{
protected:
    // The context of most registrations. The bus outlives a test, so it is this object's end that
    // keeps lambdas holding a reference to seen from being called in a later one.
    QObject page;
    std::vector<QString> seen;
};

} // namespace

TEST_F(EventBusTest, DeliveryIsLaterAndOnlyToRegistrationsPresentAtSending)
{
    auto cancel = EventMasterInfo::registerEvent(
        &page, [&](const EventMasterInfo &e) { seen.push_back(QStringLiteral("info %1").arg(e.flags)); });
    EventBus::instance().send(EventMasterInfo(8));
    EXPECT_TRUE(seen.empty()) << "not inside send";
    EventMasterStatus::registerEvent(
        &page, [&](const EventMasterStatus &) { seen.push_back("late status"); });
    // Registered after the send but before the loop runs: it misses 8 and gets 16 below, since the
    // receivers are fixed at the moment of sending.
    auto late = EventMasterInfo::registerEvent(
        &page, [&](const EventMasterInfo &) { seen.push_back("late info"); });
    runEventLoop();
    EXPECT_EQ(seen, std::vector<QString>({"info 8"}));

    seen.clear();
    EventBus::instance().send(EventMasterInfo(16));
    cancel(); // cancelled before the delivery: nothing arrives
    runEventLoop();
    EXPECT_EQ(seen, std::vector<QString>({"late info"}));
    late();
}

TEST_F(EventBusTest, TypeDecidesWhoReceives)
{
    // A registration for EventData gets all five events sent below, and ahead of the specific
    // receivers, because it was made first.
    EventBus::instance().registerEvent<EventData>(&page, [&](const EventData &) { seen.push_back("any"); });
    EventDeviceStatus::registerEvent(&page, [&](const EventDeviceStatus &) { seen.push_back("device"); });
    MineRightChangeEvent::registerEvent(&page, [&](const MineRightChangeEvent &e) {
        seen.push_back(e.view == MineRightView::empty ? "right empty" : "right other");
    });
    EventBus &bus = EventBus::instance();
    bus.send(EventMasterStatus(true));
    bus.send(EventMasterInfo(-1));
    bus.send(EventDeviceStatus());
    bus.send(BookDisplayChangeEvent(BookDisplay::single));
    bus.send(MineRightChangeEvent(MineRightView::empty));
    runEventLoop();
    EXPECT_EQ(seen, std::vector<QString>({"any", "any", "any", "device", "any", "any", "right empty"}));
}

TEST_F(EventBusTest, LostWithoutReceiversAndEndsWithTheContext)
{
    // The loop is run before anyone registers, so this event is gone by then and must not be
    // replayed to the newcomer.
    EventBus::instance().send(EventDeviceStatus());
    runEventLoop();
    auto context = std::make_unique<QObject>();
    EventDeviceStatus::registerEvent(
        context.get(), [&](const EventDeviceStatus &) { seen.push_back("device"); });
    runEventLoop();
    EXPECT_TRUE(seen.empty()) << "no history";
    EventBus::instance().send(EventDeviceStatus());
    // The context dies between sending and delivery; the delivery already queued for it must be
    // dropped.
    context.reset();
    runEventLoop();
    EXPECT_TRUE(seen.empty());
}

TEST_F(EventBusTest, FailingReceiverDoesNotStopTheOthers)
{
    // Registered first, so its exception is thrown before the second receiver has had its turn.
    EventDeviceStatus::registerEvent(
        &page, [&](const EventDeviceStatus &) -> void { throw std::runtime_error("boom"); });
    EventDeviceStatus::registerEvent(&page, [&](const EventDeviceStatus &) { seen.push_back("second"); });
    EventBus::instance().send(EventDeviceStatus());
    EventBus::instance().send(EventDeviceStatus());
    runEventLoop();
    EXPECT_EQ(seen, std::vector<QString>({"second", "second"}));
}

TEST_F(EventBusTest, MonitorHoldsTheNewestEventWhileHidden)
{
    // The clock, the notifier and the vector are declared before the monitor that uses them, so
    // they are destroyed after it.
    ManualScheduler clock;
    PageVisibleNotifier visible(false);
    std::vector<int> refreshed;
    EventMonitor<EventMasterInfo> monitor(
        visible, [&](const EventMasterInfo &e) { refreshed.push_back(e.flags); }, clock);
    EventBus &bus = EventBus::instance();
    bus.send(EventMasterInfo(2));
    bus.send(EventMasterInfo(8));
    runEventLoop();
    clock.advance(5000);
    EXPECT_TRUE(refreshed.empty());
    visible.receiveLifecycleEvent("active"); // ignored
    visible.receiveLifecycleEvent("visible");
    clock.advance(0);
    EXPECT_EQ(refreshed, std::vector<int>({8}));
    // Lets the window opened by 8 run out, so that 16 counts as the first of a new burst.
    clock.advance(5000);

    // Visible: the first of a burst at once, the newest of the following second at its end.
    bus.send(EventMasterInfo(16));
    bus.send(EventMasterInfo(2));
    bus.send(EventMasterInfo(4));
    runEventLoop();
    clock.advance(999);
    EXPECT_EQ(refreshed, std::vector<int>({8, 16}));
    clock.advance(1);
    EXPECT_EQ(refreshed, std::vector<int>({8, 16, 4}));

    monitor.dispose();
    bus.send(EventMasterInfo(-1));
    runEventLoop();
    clock.advance(5000);
    EXPECT_EQ(refreshed.size(), 3u);
}
