/*
 * Tests when a document change leads to an automatic snapshot: at once, after the rest of an
 * interval, or not at all. Status events enter through onStatus, which records the time of a real
 * change; that time, the time under the execute key and the interval decide whether a snapshot
 * starts or a timer waits. The tests move time by hand, but a snapshot ends asynchronously, so its
 * end is awaited through the paths collected in ended. Intervals and key values must be stored
 * before the change that relies on them.
 */
#include "module/write/snapshot/snapshot_keys.h"
#include "module/write/snapshot/snapshot_trigger.h"
#include "snapshot_fixture.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/key/constants.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr qint64 minute = 60000;

// The id is fixed and the counter varies: zero stands for a record that did not really change.
DocumentClient record(qint64 changed)
{
    DocumentClient client;
    client.id = 1;
    client.changed = changed;
    return client;
}

} // namespace

class SnapshotTriggerTest : public SnapshotFixture
{
protected:
    void SetUp() override
    {
        SnapshotFixture::SetUp();
        // Moves the clock off its start, so that a recorded time cannot be mistaken for the 0 a
        // missing key reads as.
        scheduler.advance(1000 * minute);
        QObject::connect(&trigger, &SnapshotTrigger::autoSnapshotEnded, &trigger,
            [this](const QString &path) { ended << path; });
    }

    // Writes the duration key directly, without the new attempt that setAutoSnapshot makes, and
    // waits until it is stored.
    void interval(qint64 ms) { waitFor(kv().setInt(snapshot_keys::autoSnapshotDuration(), ms)); }
    qint64 triggerKey() const { return kv().readInt(Constants::keySnapshotTrigger(0), 0); }
    qint64 executeKey() const { return kv().readInt(Constants::keySnapshotExecute(0), 0); }
    void change() { trigger.onStatus(DocumentStatus::modify, {record(3)}); }

    ManualScheduler scheduler;
    // Declared after the scheduler it points to, since members are destroyed in reverse order. The
    // same scheduler is passed twice, so one advance moves both the time read and the timers.
    SnapshotTrigger trigger {&scheduler, &scheduler, &network, &secrets};
    // The path of each ended snapshot, in order; an empty string means that it failed.
    QStringList ended;
};

struct EventCase
{
    const char *name;
    DocumentStatus status;
    // One counter per record sent; an empty list sends an event without records.
    QList<qint64> changed;
    bool recorded;
};

class SnapshotTriggerEventTest
    : public SnapshotTriggerTest
    , public ::testing::WithParamInterface<EventCase>
{
};

TEST_P(SnapshotTriggerEventTest, OnlyRealChangesAreRecorded)
{
    const EventCase &c = GetParam();
    QList<DocumentClient> records;
    for (qint64 changed : c.changed)
        records << record(changed);
    trigger.onStatus(c.status, records);
    EXPECT_EQ(triggerKey(), c.recorded ? scheduler.nowMs() : 0);
}

// One non-zero counter among several is enough, as {0, 2} shows, while a reset is not recorded
// even with a counter of 4.
INSTANTIATE_TEST_SUITE_P(Trigger, SnapshotTriggerEventTest,
    ::testing::Values(EventCase {"modify with a change", DocumentStatus::modify, {0, 2}, true},
        EventCase {"create with a change", DocumentStatus::create, {1}, true},
        EventCase {"all counters zero", DocumentStatus::modify, {0, 0}, false},
        EventCase {"reset", DocumentStatus::reset, {4}, false},
        EventCase {"no records", DocumentStatus::delete_, {}, false}),
    testkit::CaseName());

TEST_F(SnapshotTriggerTest, WithoutIntervalChangesNeverSnapshot)
{
    change();
    scheduler.advance(600 * minute);
    trigger.attemptAutoSnapshot();
    EXPECT_FALSE(trigger.hasPendingTimer());
    EXPECT_FALSE(trigger.isRunning());
    // An interval stored as 0 must act like the missing key tested above.
    interval(0);
    change();
    EXPECT_FALSE(trigger.hasPendingTimer());
    EXPECT_TRUE(localNames().isEmpty());
}

TEST_F(SnapshotTriggerTest, ChangeInsideIntervalWaitsOnOneTimerThenSnapshotsOnce)
{
    interval(10 * minute);
    // Equal execute and trigger times mean that the last snapshot already covers the last change.
    const qint64 covered = scheduler.nowMs();
    waitFor(kv().setInt(Constants::keySnapshotExecute(0), covered));
    waitFor(kv().setInt(Constants::keySnapshotTrigger(0), covered));

    scheduler.advance(3 * minute);
    change();
    EXPECT_TRUE(trigger.hasPendingTimer());
    scheduler.advance(1 * minute);
    change();
    // 3 + 1 + 6 minutes less 1 ms: the last instant before the interval since covered is over. The
    // second change, at minute 4, must not have moved the timer.
    scheduler.advance(6 * minute - 1);
    EXPECT_FALSE(trigger.isRunning());
    EXPECT_TRUE(localNames().isEmpty());

    scheduler.advance(1); // seven minutes after the first change
    EXPECT_FALSE(trigger.hasPendingTimer());
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(ended[0].isEmpty());
    EXPECT_EQ(localNames().size(), 1);
    // The snapshot covers the latest change; without another change nothing more happens.
    EXPECT_EQ(executeKey(), covered + 4 * minute);
    // Both keys now hold minute 4, not minute 10 when the snapshot ran, so neither the time
    // passing nor a direct attempt finds a change to cover.
    scheduler.advance(60 * minute);
    trigger.attemptAutoSnapshot();
    EXPECT_FALSE(trigger.isRunning());
    EXPECT_EQ(ended.size(), 1);
}

TEST_F(SnapshotTriggerTest, ChangeAfterIntervalSnapshotsAtOnce)
{
    interval(10 * minute);
    waitFor(kv().setInt(Constants::keySnapshotExecute(0), scheduler.nowMs() - 30 * minute));
    change();
    EXPECT_TRUE(trigger.isRunning());
    // A second change while it runs starts no second one.
    scheduler.advance(11 * minute);
    // Eleven minutes exceed the interval, so the time alone would not hold this change back; the
    // running snapshot must.
    change();
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    // Delivers events already queued, so that a second end would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.size(), 1);
}

TEST_F(SnapshotTriggerTest, SwitchingIntervalOffLeavesPendingTimerToFindNothing)
{
    interval(10 * minute);
    waitFor(kv().setInt(Constants::keySnapshotExecute(0), scheduler.nowMs()));
    scheduler.advance(2 * minute);
    change();
    ASSERT_TRUE(trigger.hasPendingTimer());
    waitFor(trigger.setAutoSnapshot(AutoSnapshot::never));
    EXPECT_FALSE(kv().containsKey(snapshot_keys::autoSnapshot()));
    EXPECT_FALSE(kv().containsKey(snapshot_keys::autoSnapshotDuration()));
    // The timer had 8 of the 10 minutes left, so it comes due within these 20 and must find no
    // interval to act on.
    scheduler.advance(20 * minute);
    EXPECT_FALSE(trigger.isRunning());
    EXPECT_TRUE(localNames().isEmpty());
}

TEST_F(SnapshotTriggerTest, SwitchingToAShorterIntervalTriesAgainUnderIt)
{
    interval(60 * minute);
    waitFor(kv().setInt(Constants::keySnapshotExecute(0), scheduler.nowMs()));
    scheduler.advance(20 * minute);
    change();
    ASSERT_TRUE(trigger.hasPendingTimer());
    waitFor(trigger.setAutoSnapshot(AutoSnapshot::minutes_15));
    EXPECT_EQ(kv().readString(snapshot_keys::autoSnapshot(), QString()),
        auto_snapshot::name(AutoSnapshot::minutes_15));
    EXPECT_EQ(kv().readInt(snapshot_keys::autoSnapshotDuration(), 0), 15 * minute);
    // Twenty minutes since the last snapshot are past the new interval: the forty left of the old
    // one are not waited for.
    EXPECT_FALSE(trigger.hasPendingTimer());
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(ended[0].isEmpty());
    EXPECT_EQ(localNames().size(), 1);
}

struct SpaceCase
{
    const char *name;
    bool keepRecent;
    int prompts;
};

class SnapshotSpacePromptTest
    : public SnapshotTriggerTest
    , public ::testing::WithParamInterface<SpaceCase>
{
};

TEST_P(SnapshotSpacePromptTest, LargeFolderPromptsOncePerRun)
{
    const SpaceCase &c = GetParam();
    QDir().mkpath(snapshotDir());
    QFile big(QDir(snapshotDir()).filePath(QStringLiteral("大.bak")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must prompt.
    ASSERT_TRUE(big.resize(WriterSnapshot::spaceLimit + 1));
    big.close();
    if (c.keepRecent)
        waitFor(kv().setBool(snapshot_keys::keepRecent(), true));
    interval(10 * minute);
    for (int round = 1; round <= 2; ++round) {
        // Twice the interval, so the change in either round starts a snapshot at once. Both rounds
        // share one trigger, which is why a single prompt is expected for two snapshots.
        scheduler.advance(20 * minute);
        change();
        ASSERT_TRUE(waitUntil([&] { return ended.size() == round; }));
    }
    EXPECT_EQ(lifecycle.prompts.size(), c.prompts);
    if (c.prompts > 0) {
        EXPECT_EQ(lifecycle.prompts[0], QStringLiteral("自动快照|") + SnapshotTrigger::spacePromptText());
    }
}

INSTANTIATE_TEST_SUITE_P(Trigger, SnapshotSpacePromptTest,
    ::testing::Values(SpaceCase {"keep recent off", false, 1}, SpaceCase {"keep recent on", true, 0}),
    testkit::CaseName());

TEST_F(SnapshotTriggerTest, FailedAutomaticSnapshotIsToastedAndCleared)
{
    interval(10 * minute);
    // A snapshot folder that cannot be made: a file stands in its way.
    QDir().mkpath(path(QStringLiteral("blocked")));
    QFile blocker(path(QStringLiteral("blocked/快照")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    waitFor(kv().setString(snapshot_keys::snapshotLocation(),
        DirLocation {path(QStringLiteral("blocked/快照")), QStringLiteral("快照")}.toJson()));
    // No execute time is stored, so the change is due at once despite the interval.
    change();
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_TRUE(ended[0].isEmpty());
    EXPECT_FALSE(trigger.isRunning());
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.last().startsWith(QStringLiteral("自动快照失败，")));
}

TEST_F(SnapshotTriggerTest, RemotePruneOutlivesTheDroppedService)
{
    {
        // A service of its own stores the share's settings and is gone before the trigger makes
        // another; the settings must outlast it.
        WriterSnapshot setup(&network, &secrets);
        configureShare(setup);
    }
    const QString old = path(QStringLiteral("old.bak"));
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("old");
    oldFile.close();
    WebdavClient share(shareAddress, WebdavShare::user(), WebdavShare::password());
    // Uploads one local file under 24 names, 旧00.bak to 旧23.bak, to give the prune files to
    // remove.
    for (int i = 0; i < 24; ++i) {
        waitFor(share.upload(old,
            WriterSnapshot::remoteFolder() + QStringLiteral("/旧%1.bak").arg(i, 2, 10, QLatin1Char('0'))));
    }
    waitFor(kv().setBool(snapshot_keys::keepRecent(), true));
    interval(10 * minute);
    waitFor(kv().setInt(Constants::keySnapshotExecute(0), scheduler.nowMs() - 30 * minute));

    // The trigger drops its service as soon as the snapshot is written, while the prune still lists
    // and removes. Its memory is taken again at once: nothing may write into it afterwards.
    using Block = std::array<std::byte, sizeof(WriterSnapshot)>;
    // Holds the blocks until the end, so that their memory is not handed out again before it is
    // checked.
    std::vector<std::unique_ptr<Block>> reused;
    QObject::connect(&trigger, &SnapshotTrigger::autoSnapshotEnded, &trigger, [&reused] {
        // Blocks of the service's own size are likely to get its freed memory. make_unique fills
        // them with zeros, so a late write would show as another value.
        for (int i = 0; i < 8; ++i)
            reused.push_back(std::make_unique<Block>());
    });
    change();
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(ended[0].isEmpty());
    EXPECT_FALSE(trigger.isRunning());

    // The share is listed again every 100 ms until the prune has done its work.
    QStringList remote = remoteNames();
    QDeadlineTimer pause(100);
    // The result is not used: after a time-out the check below fails and prints the names still on
    // the share.
    waitUntil([&] {
        if (remote.size() != WriterSnapshot::keepCount && pause.hasExpired()) {
            remote = remoteNames();
            pause.setRemainingTime(100);
        }
        return remote.size() == WriterSnapshot::keepCount;
    });
    EXPECT_EQ(remote.size(), WriterSnapshot::keepCount) << remote.join(QLatin1Char(' ')).toStdString();
    for (const std::unique_ptr<Block> &block : reused)
        EXPECT_TRUE(
            std::all_of(block->begin(), block->end(), [](std::byte b) { return b == std::byte {0}; }));
}
