/*
 * Drives FutureBatcher with coroutine jobs that record when they start and end, to check queue
 * order, the limit on parallel jobs and the number of running loops. Jobs go in through addAll,
 * which starts loops up to the maximum; a loop takes the next job when its current one ends. Track
 * gathers the evidence, shared between the test and its jobs.
 */
#include "module/sync/batcher/future_batcher.h"
#include "testkit/wait.h"

#include <QCoroTimer>
#include <QTimer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

QCoro::Task<> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// One instance serves all jobs of a test. "most" is the peak of "running", which shows both that
// the limit held and that it was reached.
struct Track
{
    int running = 0;
    int most = 0;
    std::vector<int> started;
    std::vector<int> ended;
};

// The parameters are taken by value so that the coroutine keeps its own hold on the track while it
// is suspended. The end is recorded before the throw, so waiting for all jobs to end also works
// when one fails.
QCoro::Task<> tracked(std::shared_ptr<Track> track, int id, int ms, bool fail)
{
    track->started.push_back(id);
    track->most = std::max(track->most, ++track->running);
    auto sleeping = sleepMs(ms);
    co_await std::move(sleeping);
    --track->running;
    track->ended.push_back(id);
    if (fail)
        throw std::runtime_error("job failed");
}

} // namespace

TEST(FutureBatcherTest, RunsJobsInQueueOrderAtMostTheMaximumAtOnce)
{
    auto track = std::make_shared<Track>();
    FutureBatcher batcher(3);
    std::vector<FutureBatcher::Job> jobs;
    // Later jobs are quicker, so they end before earlier ones; job 2 fails and the queue goes on.
    for (int id = 0; id < 8; ++id)
        jobs.push_back([track, id] { return tracked(track, id, 80 - id * 10, id == 2); });
    // Jobs 0, 1 and 2 start with 80, 70 and 60 ms, so job 2 should end first, by failing. Its loop
    // must then go on to job 3.
    batcher.addAll(std::move(jobs));
    EXPECT_EQ(batcher.runningLoops(), 3);
    ASSERT_TRUE(waitUntil([&] { return track->ended.size() == 8; }));
    EXPECT_EQ(track->started, (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(track->most, 3);
    EXPECT_NE(track->ended.front(), 0) << "a quicker later job ends first";
    // A loop finishes only after its last job has recorded its end, so the loop count needs a wait
    // of its own.
    ASSERT_TRUE(waitUntil([&] { return batcher.runningLoops() == 0; }));
}

TEST(FutureBatcherTest, AsManyJobsRunAtOnceAsTheQueueAndTheMaximumAllow)
{
    struct Case
    {
        const char *name;
        int jobs;
        int maximum;
        int most;
    };
    for (const Case &c : {Case {"two jobs under a larger maximum", 2, 10, 2},
             Case {"three jobs under a larger maximum", 3, 10, 3},
             Case {"as many jobs as the maximum", 4, 4, 4}, Case {"more jobs than the maximum", 7, 3, 3}}) {
        SCOPED_TRACE(c.name);
        auto track = std::make_shared<Track>();
        FutureBatcher batcher(c.maximum);
        std::vector<FutureBatcher::Job> jobs;
        for (int id = 0; id < c.jobs; ++id)
            jobs.push_back([track, id] { return tracked(track, id, 40, false); });
        batcher.addAll(std::move(jobs));
        // The smaller of jobs and maximum: 2 jobs under 10 give 2 loops, 7 jobs under 3 give 3.
        EXPECT_EQ(batcher.runningLoops(), c.most);
        ASSERT_TRUE(waitUntil([&] { return int(track->ended.size()) == c.jobs; }));
        EXPECT_EQ(track->most, c.most);
        ASSERT_TRUE(waitUntil([&] { return batcher.runningLoops() == 0; }));
    }
}

TEST(FutureBatcherTest, JobsThatEndAtOnceAreAllRun)
{
    int ran = 0;
    FutureBatcher batcher(4);
    std::vector<FutureBatcher::Job> jobs;
    for (int id = 0; id < 6; ++id)
        jobs.push_back([&ran]() -> QCoro::Task<> {
            ++ran;
            co_return;
        });
    batcher.addAll(std::move(jobs));
    // Nothing is awaited here: jobs that never suspend are all finished when addAll returns, even
    // with 6 jobs for 4 loops.
    EXPECT_EQ(ran, 6);
    EXPECT_EQ(batcher.runningLoops(), 0);
}

TEST(FutureBatcherTest, JobsAddedLaterStartMissingLoopsOnly)
{
    auto track = std::make_shared<Track>();
    FutureBatcher batcher(2);
    batcher.addAll({[track] { return tracked(track, 0, 30, false); }});
    EXPECT_EQ(batcher.runningLoops(), 1);
    // One loop is already busy, so two more jobs start just one further loop; the third job waits
    // for a free one.
    batcher.addAll(
        {[track] { return tracked(track, 1, 30, false); }, [track] { return tracked(track, 2, 30, false); }});
    EXPECT_EQ(batcher.runningLoops(), 2);
    ASSERT_TRUE(waitUntil([&] { return track->ended.size() == 3; }));
    EXPECT_EQ(track->most, 2);
}

TEST(FutureBatcherTest, TransferMaximumIsTwiceTheProcessorsAndAtLeastTen)
{
    struct Case
    {
        const char *name;
        int processors;
        int maximum;
    };
    for (const Case &c : {Case {"one processor", 1, 10}, Case {"two processors", 2, 10},
             Case {"five processors", 5, 10}, Case {"eight processors", 8, 16}}) {
        SCOPED_TRACE(c.name);
        // Five processors are where the rules meet, as 2 × 5 = 10. Below that the floor of 10
        // applies, above it the doubling: 8 gives 16.
        EXPECT_EQ(FutureBatcher::transferMaximum(c.processors), c.maximum);
    }
}
