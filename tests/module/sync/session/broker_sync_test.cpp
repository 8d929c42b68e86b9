#include "module/sync/fixture/broker_sync_fixture.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

class BrokerSyncTest : public BrokerSyncFixture
{
protected:
    // The running device's instant session: its request travels through the broker and waits for the
    // responder's answer on the real clock.
    void syncInstantly()
    {
        pass(writerDelay);
        ASSERT_TRUE(quiet());
    }
};

// A small edit on A reaches B as an instant package: request and answer through the broker, no
// object-storage read and no checkout for it on either side.
TEST_F(BrokerSyncTest, ASmallEditReachesTheOtherDeviceThroughTheBroker)
{
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　他推开门。"));
    ASSERT_EQ(localSequence(), 1);
    ASSERT_TRUE(waitUntil([this] { return kept(Device::b, WriteSyncCloud::syncCommitId) == 1; }));

    const std::size_t before = checkouts();
    edit(written.cid, QStringLiteral("　　他推开门，看见𠀀字碑。<b>雪</b>"));
    syncInstantly();
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(service.instantTaken(), 1);
    EXPECT_EQ(requestsHeard, 1);
    EXPECT_EQ(checkouts(), before);

    // B's link heard the request (its subscription covers the service's topic) and the answer.
    ASSERT_TRUE(waitUntil([this] {
        return kept(Device::b, WriteSyncCloud::syncRequestId) == 1
            && kept(Device::b, WriteSyncCloud::syncResponseId) == 1;
    }));
    EXPECT_EQ(kept(Device::a, WriteSyncCloud::syncRequestId), 0) << "no device hears its own publishes";
    runOn(Device::b);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　他推开门，看见𠀀字碑。<b>雪</b>"));
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(objectReads(2), 0u) << "the instant package came with the push";

    // And back: B's small edit reaches A the same way.
    edit(written.cid, QStringLiteral("　　门外落雪。"));
    syncInstantly();
    EXPECT_EQ(localSequence(), 3);
    ASSERT_TRUE(waitUntil([this] { return kept(Device::a, WriteSyncCloud::syncResponseId) == 1; }));
    runOn(Device::a);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　门外落雪。"));
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(objectReads(3), 0u);
}

struct BrokerDeathCase
{
    std::string name;
    // Whether the service took the package before the broker died (its answer is lost either way).
    bool taken;
};

class BrokerDeathTest
    : public BrokerSyncTest
    , public testing::WithParamInterface<BrokerDeathCase>
{
};

// The broker dies after the service heard A's request and before its answer reached anybody. A's
// session gives way to a checkout after 5 s; an edit made while the broker is away goes by checkout
// too. The links come back by the back-off table once the broker runs again, each asks for a
// checkout, and both devices end with the last edit; small edits go instantly again.
TEST_P(BrokerDeathTest, ReconnectsAndLosesNothing)
{
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　开头。"));
    ASSERT_EQ(localSequence(), 1);

    onRequest = [this] {
        broker.stop();
        serviceAnswers = GetParam().taken;
    };
    edit(written.cid, QStringLiteral("　　断线前的一稿。"));
    pass(writerDelay);
    ASSERT_TRUE(waitUntil([this] { return requestsHeard == 1; }));
    onRequest = nullptr;
    ASSERT_TRUE(
        waitUntil([this] { return !links[Device::a]->isConnected() && !links[Device::b]->isConnected(); }));
    EXPECT_EQ(localSequence(), 1) << "still waiting for the answer";
    EXPECT_EQ(service.instantTaken(), GetParam().taken ? 1 : 0);
    pass(5000);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), std::int64_t(service.sequence()));
    EXPECT_EQ(waiting(), 0);

    // Without the link the next edit reaches the cloud by checkout.
    edit(written.cid, QStringLiteral("　　断线时的一稿。"));
    pass(writerDelay);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), std::int64_t(service.sequence()));
    EXPECT_EQ(waiting(), 0);

    // Failed at once and retried at once; then after 2 s and 4 s.
    ASSERT_TRUE(waitUntil([this] { return links[Device::a]->retryCount() == 1; }));
    linkClock.advance(1999);
    EXPECT_EQ(links[Device::a]->retryCount(), 1) << "retried too early";
    linkClock.advance(1);
    ASSERT_TRUE(waitUntil([this] { return links[Device::a]->retryCount() == 2; }));
    const std::map<Device, int> before = subscriptions;
    broker.start();
    serviceAnswers = true;
    startResponder();
    linkClock.advance(4000);
    ASSERT_TRUE(waitUntil([&] {
        return subscriptions[Device::a] == before.at(Device::a) + 1
            && subscriptions[Device::b] == before.at(Device::b) + 1;
    }));
    EXPECT_EQ(links[Device::a]->retryCount(), -1);
    EXPECT_TRUE(links[Device::b]->isConnected());
    ASSERT_TRUE(quiet());

    runOn(Device::b);
    pass(0);
    ASSERT_TRUE(quiet());
    pass(5000);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　断线时的一稿。"));
    EXPECT_EQ(localSequence(), std::int64_t(service.sequence()));
    EXPECT_EQ(waiting(), 0);

    const int instantBefore = service.instantTaken();
    edit(written.cid, QStringLiteral("　　重连后的一稿。"));
    syncInstantly();
    EXPECT_EQ(service.instantTaken(), instantBefore + 1);
    EXPECT_EQ(localSequence(), std::int64_t(service.sequence()));
    ASSERT_TRUE(waitUntil([this] { return kept(Device::a, WriteSyncCloud::syncResponseId) >= 1; }));
    runOn(Device::a);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　重连后的一稿。"));
    EXPECT_EQ(localSequence(), std::int64_t(service.sequence()));
    EXPECT_EQ(waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, BrokerDeathTest,
    testing::Values(
        BrokerDeathCase {"answer_never_sent", false}, BrokerDeathCase {"package_taken_answer_lost", true}),
    testkit::CaseName());
