/*
 * Tests how AppNetwork turns raw connectivity reports into a settled status for its listeners.
 * FakeConnectivity plays the platform, and a ManualScheduler replaces real time, so the
 * half-second wait passes only when a test advances the clock. A report goes from change() through
 * that wait to the listeners, provided the kind differs from the last one told. Coroutines and
 * queued deliveries still need the Qt event loop, which waitFor and processEvents run.
 */
#include "testkit/clock/manual_scheduler.h"
#include "testkit/wait.h"
#include "tool/app/first_frame_gate.h"
#include "tool/device/app_network.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A platform whose connectivity the test sets.
class FakeConnectivity : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityResult> checkConnectivity() override
    {
        // Counts how often the platform is asked, which shows whether a call was deferred,
        // repeated or left out.
        ++checks;
        co_return ConnectivityResult(kind);
    }
    void change(ConnectivityResult next)
    {
        // Stored before the signal goes out, so a later checkConnectivity() agrees with the last
        // report.
        kind = next;
        emit connectivityChanged(next);
    }

    ConnectivityResult kind = ConnectivityResult::wifi;
    int checks = 0;
};

class AppNetworkTest : public ::testing::Test
{
protected:
    FakeConnectivity platform;
    ManualScheduler clock;
    // Uses the platform and the clock, so it is declared after both and is destroyed before them.
    AppNetwork network {&platform, clock};
    QObject page;
    std::vector<NetworkStatus> heard;

    void listenTo()
    {
        network.addListener(&page, [this](const NetworkStatus &s) { heard.push_back(s); });
    }

    // Asks whether the network is connected; `answered` once the answer came.
    static QCoro::Task<void> ask(AppNetwork &n, bool &answered, bool &connected)
    {
        // Both flags are references held across this suspension, so the caller's variables must
        // live until the task has ended.
        connected = co_await n.isConnected();
        answered = true;
    }
};

} // namespace

TEST(NetworkStatusTest, EqualityHashAndText)
{
    const NetworkStatus wifi(ConnectivityResult::wifi);
    const NetworkStatus none(ConnectivityResult::none);
    EXPECT_TRUE(wifi.isConnected);
    EXPECT_FALSE(none.isConnected);
    EXPECT_EQ(wifi, NetworkStatus(ConnectivityResult::wifi));
    // Equality looks at the kind of network: wifi and ethernet differ although both are connected.
    EXPECT_NE(wifi, NetworkStatus(ConnectivityResult::ethernet));
    EXPECT_EQ(qHash(wifi), qHash(NetworkStatus(ConnectivityResult::wifi)));
    EXPECT_NE(qHash(wifi, 0) ^ 1231u, qHash(none, 0) ^ 1237u ^ 1u);
    EXPECT_EQ(
        wifi.toString(), QStringLiteral("NetworkStatus{result: ConnectivityResult.wifi, isConnected: true}"));
    EXPECT_EQ(none.toString(),
        QStringLiteral("NetworkStatus{result: ConnectivityResult.none, isConnected: false}"));
}

TEST_F(AppNetworkTest, BeforeListeningTheStatusIsNoneAtOnce)
{
    EXPECT_TRUE(network.isDisconnectedNow());
    EXPECT_EQ(waitFor(network.networkStatus()), NetworkStatus());
    // Without listen() the default status is answered and the platform is never asked.
    EXPECT_EQ(platform.checks, 0);
}

TEST_F(AppNetworkTest, ChangesSettleForHalfASecondAndRepeatsAreIgnored)
{
    listenTo();
    waitFor(network.listen());
    waitFor(network.listen()); // a second call does nothing
    EXPECT_EQ(platform.checks, 1);
    EXPECT_TRUE(network.isDisconnectedNow()) << "not known before the first check settles";
    // The wait ends at exactly 500 ms: nothing is told at 499, and one more millisecond brings the
    // call.
    clock.advance(499);
    EXPECT_TRUE(heard.empty());
    clock.advance(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], NetworkStatus(ConnectivityResult::wifi));
    EXPECT_FALSE(network.isDisconnectedNow());

    // A quick sequence of reports gives one call, with the last kind.
    platform.change(ConnectivityResult::none);
    // The reports come at 0, 200 and 400 ms, so none and mobile never last for 500 ms. Only
    // ethernet settles, by 900 ms.
    clock.advance(200);
    platform.change(ConnectivityResult::mobile);
    clock.advance(200);
    platform.change(ConnectivityResult::ethernet);
    clock.advance(500);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], NetworkStatus(ConnectivityResult::ethernet)); // another kind, though both connected

    platform.change(ConnectivityResult::ethernet);
    clock.advance(500);
    // Asks the platform again, which answers the ethernet stored by change(); neither this nor the
    // repeated signal may reach the listener.
    waitFor(network.refreshListen());
    clock.advance(500);
    EXPECT_EQ(heard.size(), 2u) << "the same kind again changes nothing";

    platform.change(ConnectivityResult::none);
    clock.advance(500);
    EXPECT_TRUE(network.isDisconnectedNow());
    EXPECT_TRUE(waitFor(network.isDisconnected()));
}

TEST_F(AppNetworkTest, IsConnectedWaitsForTheFirstCheck)
{
    waitFor(network.listen());
    bool answered = false;
    bool connected = false;
    auto pending = ask(network, answered, connected);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    clock.advance(500);
    waitFor(std::move(pending));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(connected);
}

TEST_F(AppNetworkTest, ListenersAddRemoveAndFailAlone)
{
    QObject other;
    int failing = 0;
    // Added ahead of the recording listener, so its exception would keep the status from that one
    // if it were not contained.
    network.addListener(&other, [&](const NetworkStatus &) {
        ++failing;
        throw std::runtime_error("listener bug");
    });
    listenTo();
    auto gone = std::make_unique<QObject>();
    int goneCalls = 0;
    network.addListener(gone.get(), [&](const NetworkStatus &) { ++goneCalls; });
    // Destroying the context must silence its listener without a call to delListener(); the next
    // listener tests the other way, removal by id while its context lives.
    gone.reset();
    QObject removed;
    int removedCalls = 0;
    const auto id = network.addListener(&removed, [&](const NetworkStatus &) { ++removedCalls; });
    network.delListener(id);

    waitFor(network.listen());
    clock.advance(500);
    EXPECT_EQ(failing, 1);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(goneCalls + removedCalls, 0);

    // shotLatest tells a new listener the current status even when nothing changes afterwards.
    std::vector<NetworkStatus> late;
    network.addListener(
        &page, [&](const NetworkStatus &s) { late.push_back(s); }, true);
    // The current status arrives through the event loop, not inside addListener().
    QCoreApplication::processEvents();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0], NetworkStatus(ConnectivityResult::wifi));
}

TEST_F(AppNetworkTest, HeldGateKeepsThePlatformUnaskedAndStatusWaiting)
{
    // The gate is process-wide. Up to release() the checks are EXPECTs, because a failing ASSERT
    // would return early and leave the gate held for later tests.
    FirstFrameGate::hold();
    listenTo();
    waitFor(network.listen());
    waitFor(network.refreshListen());
    EXPECT_EQ(platform.checks, 0) << "the platform is asked only after the first frame";
    bool answered = false;
    bool connected = false;
    auto pending = ask(network, answered, connected);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered) << "listening already: the status waits instead of answering none";

    FirstFrameGate::release();
    // Both listen() and refreshListen() were called while the gate was held, yet they lead to a
    // single check.
    EXPECT_EQ(platform.checks, 1);
    clock.advance(500);
    waitFor(std::move(pending));
    EXPECT_TRUE(connected);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], NetworkStatus(ConnectivityResult::wifi));
}
