/*
 * Runs whole sync sessions on the worker's real engine, with the service steps scripted and time
 * moved by hand. A test loads failure codes, starts a session, advances the clock past its waits,
 * and compares the listener events and the step counters. `start` returns while the session may
 * still be suspended, and `finish` waits for its end. Engine, steps and clock are touched on the
 * worker while a session runs, so the helpers go through `onWorker`.
 */
#include "entity/sync/error/sync_error_code.h"
#include "module/sync/fixture/engine_fixture.h"
#include "module/sync/sync_session_steps.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/app/completer.h"
#include "util/service_error.h"

#include <gtest/gtest.h>

namespace {

// The service side of a session, scripted: each checkout takes the next failure code (0 = none).
class ScriptedSteps : public SyncSessionSteps
{
public:
    QCoro::Task<int> instant() override
    {
        ++instants;
        co_return 1;
    }

    // Counts the call before waiting at the gate, so a held checkout is already included. A
    // failure code is taken only after the gate opens, and an empty list means success.
    QCoro::Task<> checkout() override
    {
        ++checkouts;
        if (hold) {
            // The gate is a parameter, so the waiting coroutine keeps its own copy in its frame
            // for as long as it is suspended.
            auto waiting = [](Completer<bool> gate) -> QCoro::Task<> { co_await gate; };
            auto gate = waiting(*hold);
            co_await std::move(gate);
        }
        if (!failures.isEmpty()) {
            const int code = failures.takeFirst();
            // The code -1 stands for a failure of the service itself, as opposed to positive
            // codes, which are raised as sync errors with their translated text.
            if (code == -1)
                throw ServiceError(500, QStringLiteral("服务暂时不可用"));
            if (code > 0)
                throw DocSyncException(code, SyncErrorCode::translate(code));
        }
    }

    QCoro::Task<> compress() override { co_return; }

    QList<int> failures;
    std::optional<Completer<bool>> hold;
    int instants = 0;
    int checkouts = 0;
};

// Shared between the test and the jobs on the worker. `running` holds a started session until
// `finish` takes it, and `refusal` keeps the message of an AppException that came out of `sync`,
// or stays empty.
struct Session
{
    std::shared_ptr<ScriptedSteps> steps = std::make_shared<ScriptedSteps>();
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::optional<QCoro::Task<>> running;
    QString refusal;
};

} // namespace

class SyncSessionTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        auto s = session;
        // The job captures a copy of the shared pointer, so the session data lives as long as the
        // job does. The engine gets only a raw pointer to the clock, so the session installed here
        // must be kept while the engine can still use it.
        onWorker<void>([s]() -> QCoro::Task<> {
            DocSyncClient &engine = WriterSync::instance().engine();
            engine.setSessionSteps(s->steps);
            engine.setScheduler(s->clock.get());
            co_return;
        });
    }

    // Starts a session on the worker without waiting for it; a refusal is kept.
    void start(bool instantPriority = false)
    {
        auto s = session;
        onWorker<void>([s, instantPriority]() -> QCoro::Task<> {
            s->refusal.clear();
            // The session and the flag are passed as parameters, not captured: the lambda object
            // is gone once this statement ends, while parameters live on in the coroutine's frame.
            s->running = [](std::shared_ptr<Session> held, bool instant) -> QCoro::Task<> {
                try {
                    auto syncing = WriterSync::instance().engine().sync(instant);
                    co_await std::move(syncing);
                } catch (const AppException &error) {
                    held->refusal = error.message();
                }
            }(s, instantPriority);
            co_return;
        });
    }

    // Waits for the started session, if there is one, and then for its events. A session suspended
    // at the gate or on the manual clock has to be let go first, since nothing here resumes it.
    void finish()
    {
        auto s = session;
        onWorker<void>([s]() -> QCoro::Task<> {
            if (s->running) {
                // The task is moved out and the slot emptied before the wait, so a second `finish`
                // finds nothing to wait for.
                auto running = std::move(*s->running);
                s->running.reset();
                co_await std::move(running);
            }
        });
        settle();
    }

    // Moves the engine's clock on the worker, where due waits resume the session, and then lets
    // the resulting events arrive.
    void advance(qint64 ms)
    {
        auto s = session;
        onWorker<void>([s, ms]() -> QCoro::Task<> {
            s->clock->advance(ms);
            co_return;
        });
        settle();
    }

    std::shared_ptr<Session> session = std::make_shared<Session>();
};

TEST_F(SyncSessionTest, ASessionIsFramedByStartAndFinish)
{
    start(true);
    finish();
    EXPECT_EQ(listened, QStringList({"onSyncStart", "onSyncSuccess", "onSyncFinish"}));
    EXPECT_EQ(session->steps->instants, 1);
    EXPECT_EQ(session->steps->checkouts, 1);
}

TEST_F(SyncSessionTest, AStoppedEngineAndARunningSessionRefuseANewOne)
{
    // With the token invalid the engine refuses before any event is sent, so the listener list
    // stays empty; the login below lets it sync again.
    waitFor(process->executeTask("MasterExecutor", "onTokenInvalid"));
    start();
    finish();
    EXPECT_EQ(session->refusal, "当前处于停止同步状态");
    EXPECT_TRUE(listened.isEmpty());

    waitFor(process->executeTask("MasterExecutor", "onAccountLogin", TaskValue::array({uid, false})));
    // The gate is set before the start, so the first session stops inside its checkout and is
    // still running when the second one asks.
    session->steps->hold = Completer<bool>();
    start();
    EXPECT_EQ(call("isSyncing"), true);
    auto second = std::make_shared<Session>();
    second->steps = session->steps;
    // Swapping gives the second attempt its own `running` and `refusal`, so the helpers do not
    // overwrite those of the held session. The engine still uses the first session's clock, so the
    // two are swapped back before going on.
    std::swap(session, second);
    start();
    finish();
    EXPECT_EQ(session->refusal, "正在同步");
    std::swap(session, second);
    // The gate is completed on the worker, because that is where the waiting session resumes.
    onWorker<void>([s = session]() -> QCoro::Task<> {
        s->steps->hold->complete(true);
        co_return;
    });
    finish();
    EXPECT_EQ(session->refusal, "");
    // One start and one finish in the list show that the refused attempt sent no events of its
    // own.
    EXPECT_EQ(listened, QStringList({"onSyncStart", "onSyncSuccess", "onSyncFinish"}));
    EXPECT_EQ(call("isSyncing"), false);
}

TEST_F(SyncSessionTest, AnotherDevicesUploadIsAwaitedAndRetriedWithoutTheInstantStep)
{
    // Two failures lead to three checkouts: the first two calls each take a code, and the third
    // finds the list empty and succeeds.
    session->steps->failures = {SyncErrorCode::multiDeviceSync, SyncErrorCode::multiDeviceSync};
    start(true);
    settle();
    EXPECT_EQ(listened, QStringList({"onSyncStart", "onWaitOther true"}));
    // The first wait lasts 10000 ms: after 9999 there is still one checkout, and one more
    // millisecond sets off the second. That one fails too, and another 10000 ms brings the third.
    advance(9999);
    EXPECT_EQ(session->steps->checkouts, 1);
    advance(1);
    advance(10000);
    finish();
    EXPECT_EQ(listened,
        QStringList({"onSyncStart", "onWaitOther true", "onWaitOther false", "onWaitOther true",
            "onWaitOther false", "onSyncSuccess", "onSyncFinish"}));
    // The instant step ran once for three checkouts, so a retry repeats the checkout alone.
    EXPECT_EQ(session->steps->instants, 1);
    EXPECT_EQ(session->steps->checkouts, 3);
}

TEST_F(SyncSessionTest, ARateLimitBlocksStrictSessionsForFiveMinutes)
{
    session->steps->failures = {SyncErrorCode::syncLimited};
    start();
    finish();
    EXPECT_EQ(
        listened.last(2), QStringList({"onSyncFail 同步异常 云同步限流，请5分钟后再试", "onSyncFinish"}));
    listened.clear();
    start();
    finish();
    // The second session fails without an "onSyncStart", and the checkout count stays at 1, so the
    // limit is applied before the service is asked again.
    EXPECT_EQ(listened, QStringList({"onSyncFail 同步异常 云同步限流，请5分钟后再试", "onSyncFinish"}));
    EXPECT_EQ(session->steps->checkouts, 1);
    listened.clear();
    // 300000 ms is 5 times 60 seconds, the full length of the block; from that moment a session
    // runs normally.
    advance(300000);
    start();
    finish();
    EXPECT_EQ(listened, QStringList({"onSyncStart", "onSyncSuccess", "onSyncFinish"}));
}

TEST_F(SyncSessionTest, FailuresAreReportedByKindAndConflictsAfterASuccessfulRun)
{
    struct Case
    {
        const char *name;
        int code;
        QString report;
    };
    const Case cases[] = {
        {"service error", -1, "onSyncFail 同步失败 服务暂时不可用"},
        {"engine error", 3002, "onSyncFail 同步错误 " + SyncErrorCode::translate(3002)},
    };
    // The events and the code are reset in each round, since all cases share one engine and one
    // listener list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        listened.clear();
        session->steps->failures = {c.code};
        start();
        finish();
        EXPECT_EQ(listened, QStringList({"onSyncStart", c.report, "onSyncFinish"}));
    }
    const DocumentSpecialClient chapter = create(14);
    // Marks the conflict directly in the database. The scripted checkout has no failure left and
    // succeeds, yet the session reports the conflict in place of "onSyncSuccess".
    exec(QStringLiteral("UPDATE document SET conflict = 4 WHERE id = %1").arg(chapter.id));
    listened.clear();
    start();
    finish();
    EXPECT_EQ(
        listened, QStringList({"onSyncStart", "onSyncFail 章节多端冲突 点击解决章节冲突", "onSyncFinish"}));
}

TEST_F(SyncSessionTest, AnotherDevicesUploadIsAwaitedWithBackOffAndThenGivenUp)
{
    // Six codes cover the first checkout and one retry after each of the five waits, so the last
    // retry fails as well and the engine gives up.
    session->steps->failures = QList<int>(6, SyncErrorCode::multiDeviceSync);
    start();
    settle();
    for (const int seconds : DocSyncClient::otherDeviceRetrySeconds) {
        SCOPED_TRACE(seconds);
        const int before = session->steps->checkouts;
        // Stops one millisecond short of the wait to show that no retry comes early; the next
        // millisecond must set off exactly one. For a wait of 10 seconds that is 9999 and then 1.
        advance(seconds * 1000 - 1);
        EXPECT_EQ(session->steps->checkouts, before);
        advance(1);
        EXPECT_EQ(session->steps->checkouts, before + 1);
    }
    finish();
    EXPECT_EQ(session->steps->checkouts, 6);
    // The sixth failure starts no further wait, so there are five waits for six checkouts, and the
    // session ends with a failure report.
    EXPECT_EQ(listened.count("onWaitOther true"), 5);
    EXPECT_EQ(
        listened.last(2), QStringList({"onSyncFail 同步异常 多端同步频繁，请稍后再试", "onSyncFinish"}));
    EXPECT_EQ(call("isSyncing"), false);
    // The next session is not refused: the wait is over.
    listened.clear();
    start();
    finish();
    EXPECT_EQ(listened, QStringList({"onSyncStart", "onSyncSuccess", "onSyncFinish"}));
}
