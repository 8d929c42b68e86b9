/*
 * Drives the reporting of user tasks against a local server, with a clock and timers that the
 * tests move by hand. A trigger checks the current account and the key stored for that account and
 * task, then submits through a callback the fixture supplies. The submission either ends, with or
 * without the key being stored, or is deferred until a timer fires. Network answers arrive
 * asynchronously, so tests go through the fixture's trigger helper, which waits for one of the two
 * signals.
 */
#include "data/api/api_fixture.h"
#include "master_stand_in.h"
#include "module/write/task_manager.h"
#include "testkit/clock/manual_scheduler.h"
#include "write_fixture.h"

#include <gtest/gtest.h>

namespace {

using DailyTask = TaskManager::Task;

const std::string submitPath = "/primary/task/submit";

class TaskManagerTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        waitFor(kv().preInit(home()));
        clock.setLocal(QDate(2024, 3, 5), QTime(21, 30, 15));
        account.tokenValue = QString(60, QLatin1Char('T'));
        answer(R"({"code":200,"desc":"成功","data":{"ling":88}})");
        master.makeCurrent(home(), 42, true);
        ApiSetup unreachable = makeSetup();
        // The loopback port is one where no server is expected, so the connection itself fails and
        // no answer comes back. That is a different case from a refusal.
        unreachable.appHost = QStringLiteral("http://127.0.0.1:1");
        offlineClient = std::make_unique<ApiWrapper>(unreachable);
        manager = std::make_unique<TaskManager>(
            [this](QString id, qint64 seq, qint64 type) {
                // The client is picked at each submission, not when the manager is built, so
                // changing the flag also affects a retry that is already waiting.
                return (offline ? *offlineClient : client()).app().submitTask(id, seq, type);
            },
            QStringLiteral("task-secret"), clock, timers);
        // Using the manager as context object ends these connections together with it.
        QObject::connect(manager.get(), &TaskManager::taskEnded, manager.get(), [this] { ended = true; });
        QObject::connect(
            manager.get(), &TaskManager::taskDeferred, manager.get(), [this] { deferred = true; });
    }
    void TearDown() override
    {
        // The manager goes first because its callback uses the offline client. Pending writes to
        // the store are then finished before the account is released.
        manager.reset();
        offlineClient.reset();
        waitFor(kv().waitForWrites());
        master.release();
    }

    void answer(const std::string &body) { server.answerJson(submitPath, body); }
    // Runs a trigger and, when it started a submission, waits until that ended or was deferred.
    void trigger(const std::function<void()> &run)
    {
        // Remembers whether a submission was already under way. In that case the trigger raises no
        // signal of its own, and waiting for one would run into the timeout.
        const bool waiting
            = std::any_of(keys.begin(), keys.end(), [&](const QString &k) { return manager->isUnderWay(k); });
        // Cleared before the run, so a signal left from an earlier trigger cannot end the wait too
        // soon.
        ended = false;
        deferred = false;
        run();
        const bool started
            = std::any_of(keys.begin(), keys.end(), [&](const QString &k) { return manager->isUnderWay(k); });
        if (started && !waiting) {
            ASSERT_TRUE(waitUntil([&] { return ended || deferred; }));
        }
    }
    // Counts what reached the server. Attempts made while offline are not included.
    size_t submissions() const { return server.received().size(); }
    TestClock clock;
    ManualScheduler timers;
    MasterStandIn master;
    std::unique_ptr<ApiWrapper> offlineClient;
    std::unique_ptr<TaskManager> manager;
    bool offline = false;
    bool ended = false;
    bool deferred = false;
    // Every key a test may submit under.
    const QStringList keys = [] {
        // Three accounts times five tasks give 15 keys of the form "42:spellingShare". A task
        // missing here would be submitted without the helper waiting for it.
        QStringList all;
        for (const qint64 uid : {0, 42, 43})
            for (const DailyTask task : {DailyTask::useChapterNameFormat, DailyTask::useGlobalSearch,
                     DailyTask::switchBookshelfModeDesktop, DailyTask::useWorkspaceDesktop,
                     DailyTask::spellingShare})
                all << TaskManager::taskKey(uid, task);
        return all;
    }();
};

} // namespace

TEST_F(TaskManagerTest, AMainTaskIsReportedOnceWithItsNumberAndKind)
{
    trigger([&] { manager->taskMainTrigger(DailyTask::useGlobalSearch); });
    ASSERT_EQ(submissions(), 1u);
    const Json body = bodyOf(server.received()[0]);
    EXPECT_EQ(body["seq"], 5);
    EXPECT_EQ(body["type"], 1);
    // The expected id can be recomputed because the clock stands still between the trigger and
    // this line.
    EXPECT_EQ(QString::fromStdString(body["id"].get<std::string>()),
        TaskManager::submissionId(42, DailyTask::useGlobalSearch, clock.ms, QStringLiteral("task-secret")));
    // The stored time is what marks the task as done for this account.
    EXPECT_EQ(kv().getInt(QStringLiteral("42:useGlobalSearch")), clock.ms);
    EXPECT_EQ(Master::ling(), 88);
    EXPECT_TRUE(master.infos.contains(16));

    trigger([&] { manager->taskMainTrigger(DailyTask::useGlobalSearch); });
    EXPECT_EQ(submissions(), 1u);
    // A daily task is not a main task.
    trigger([&] { manager->taskMainTrigger(DailyTask::spellingShare); });
    EXPECT_EQ(submissions(), 1u);

    // Another account on this machine reports it once for itself.
    master.makeCurrent(home(), 43, true);
    trigger([&] { manager->taskMainTrigger(DailyTask::useGlobalSearch); });
    EXPECT_EQ(submissions(), 2u);
    EXPECT_TRUE(kv().containsKey(QStringLiteral("43:useGlobalSearch")));
}

TEST_F(TaskManagerTest, TheGuestAndOfflineUsersReportNothing)
{
    master.makeCurrent(home(), 0, false);
    trigger([&] { manager->taskMainTrigger(DailyTask::useChapterNameFormat); });
    trigger([&] { manager->taskDailyTrigger(); });
    // An account number other than 0 is not enough: with the last argument false, nothing is sent
    // either.
    master.makeCurrent(home(), 42, false);
    trigger([&] { manager->taskMainTrigger(DailyTask::useChapterNameFormat); });
    EXPECT_EQ(submissions(), 0u);
}

TEST_F(TaskManagerTest, TheDailyTaskOncePerLocalDay)
{
    trigger([&] { manager->taskDailyTrigger(); });
    ASSERT_EQ(submissions(), 1u);
    EXPECT_EQ(bodyOf(server.received()[0])["seq"], 7);
    EXPECT_EQ(bodyOf(server.received()[0])["type"], 2);
    clock.setLocal(QDate(2024, 3, 5), QTime(23, 59, 59));
    trigger([&] { manager->taskDailyTrigger(); });
    EXPECT_EQ(submissions(), 1u);
    // Two seconds after the previous trigger and under three hours after the first submission, yet
    // the date has changed. The limit follows the calendar day, not 24 hours.
    clock.setLocal(QDate(2024, 3, 6), QTime(0, 0, 1));
    trigger([&] { manager->taskDailyTrigger(); });
    EXPECT_EQ(submissions(), 2u);
}

TEST_F(TaskManagerTest, ARefusalIsTriedAgainOnlyAtTheNextTrigger)
{
    // The server did answer here, so the submission counts as ended: no key is stored and nothing
    // stays under way.
    answer(R"({"code":500,"desc":"任务不存在","data":null})");
    trigger([&] { manager->taskMainTrigger(DailyTask::useWorkspaceDesktop); });
    EXPECT_EQ(submissions(), 1u);
    EXPECT_FALSE(kv().containsKey(QStringLiteral("42:useWorkspaceDesktop")));
    EXPECT_FALSE(manager->isUnderWay(QStringLiteral("42:useWorkspaceDesktop")));
    // A full retry interval passes without a request, which shows that no timer was left behind.
    timers.advance(60000);
    EXPECT_EQ(submissions(), 1u);

    answer(R"({"code":200,"desc":"成功","data":{}})");
    trigger([&] { manager->taskMainTrigger(DailyTask::useWorkspaceDesktop); });
    EXPECT_EQ(submissions(), 2u);
    // An answer without a balance leaves it as it was but marks the task done.
    EXPECT_EQ(Master::ling(), 10);
    EXPECT_TRUE(kv().containsKey(QStringLiteral("42:useWorkspaceDesktop")));
}

TEST_F(TaskManagerTest, ALostConnectionRetriesEveryMinute)
{
    offline = true;
    trigger([&] { manager->taskMainTrigger(DailyTask::switchBookshelfModeDesktop); });
    ASSERT_TRUE(deferred);
    EXPECT_EQ(submissions(), 0u);
    const QString key = QStringLiteral("42:switchBookshelfModeDesktop");
    EXPECT_TRUE(manager->isUnderWay(key));
    // A trigger while the retry waits sends nothing.
    trigger([&] { manager->taskMainTrigger(DailyTask::switchBookshelfModeDesktop); });
    // Both flags were reset by the helper and stay false, so the second trigger neither sent nor
    // deferred anything.
    EXPECT_FALSE(deferred);
    EXPECT_FALSE(ended);

    offline = false;
    answer(R"({"code":200,"desc":"成功","data":{"ling":5}})");
    // One millisecond short of the minute nothing may be sent; the next one completes 60000 and
    // fires the retry. The answer still needs real time to arrive, hence the wait.
    timers.advance(59999);
    EXPECT_EQ(submissions(), 0u);
    timers.advance(1);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(submissions(), 1u);
    EXPECT_FALSE(manager->isUnderWay(key));
    EXPECT_EQ(Master::ling(), 5);
    EXPECT_TRUE(kv().containsKey(key));
}

TEST(TaskTest, NumbersKindsAndIds)
{
    EXPECT_EQ(TaskManager::seq(DailyTask::useChapterNameFormat), 2);
    EXPECT_EQ(TaskManager::seq(DailyTask::switchBookshelfModeDesktop), 6);
    // The daily task is also submitted with number 7, so a number identifies a task only together
    // with its kind, 1 for main and 2 for daily.
    EXPECT_EQ(TaskManager::seq(DailyTask::useWorkspaceDesktop), 7);
    EXPECT_EQ(TaskManager::type(DailyTask::useWorkspaceDesktop), 1);
    EXPECT_EQ(TaskManager::taskKey(42, DailyTask::spellingShare), QStringLiteral("42:spellingShare"));
    // An exact multiple of 60000, so adding 59999 stays within the same minute and 60000 reaches
    // the next. The id is the same throughout a minute and changes with the minute, the task and
    // the secret.
    const qint64 minute = 1'709'645'400'000;
    const QString id = TaskManager::submissionId(42, DailyTask::spellingShare, minute, QStringLiteral("s"));
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(
        id, TaskManager::submissionId(42, DailyTask::spellingShare, minute + 59999, QStringLiteral("s")));
    EXPECT_NE(
        id, TaskManager::submissionId(42, DailyTask::spellingShare, minute + 60000, QStringLiteral("s")));
    EXPECT_NE(id, TaskManager::submissionId(42, DailyTask::useWorkspaceDesktop, minute, QStringLiteral("s")));
    EXPECT_NE(id, TaskManager::submissionId(42, DailyTask::spellingShare, minute, QStringLiteral("t")));
}
