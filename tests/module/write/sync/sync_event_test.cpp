/*
 * Checks the two paths by which a sync run on the worker thread reports to the UI thread, and the
 * variant that calls plain callbacks instead. Events and log lines are raised inside a worker job,
 * and onWorker returns once that job has ended, so the assertions can look at the results straight
 * away. The bridge has to be started before a listener is registered or a job is sent. The
 * callback variant needs no bridge and is called directly on the test's thread.
 */
#include "module/processor/fixture/bridge_fixture.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "module/write/sync/sync_event.h"
#include "module/write/sync/sync_logger.h"

#include <gtest/gtest.h>

class SyncEventTest : public BridgeFixture
{
};

TEST_F(SyncEventTest, EveryProgressCallReachesTheUiAsOneListenerEvent)
{
    startBridge();
    QList<TaskValue> received;
    // The listener appends to a local list by reference, so it has to be registered before the job
    // runs and the list has to outlive the deliveries.
    process->registerEvent("listener:", [&received](const TaskValue &params) { received.append(params); });
    onWorker<void>([]() -> QCoro::Task<> {
        SyncEvent event;
        event.onSyncStart();
        event.onWaitOther(true);
        event.onSendProgress(2048, 512);
        event.onDownloadStart();
        event.onParseProgress(3, 1);
        event.onDownloadStop();
        event.onUploadStart(2);
        event.onUploadCommit(2);
        event.onUploadStop(2);
        event.onSyncSuccess();
        event.onSyncFail(QStringLiteral("同步失败"), QStringLiteral("网络错误"));
        event.onSequenceChange(41);
        event.onSyncFinish();
        co_return;
    });
    // The worker's job ended after the events were posted, and they arrive in order before its end.
    const QList<TaskValue> expected {
        TaskValue::array({"onSyncStart"}),
        TaskValue::array({"onWaitOther", true}),
        TaskValue::array({"onSendProgress", 2048, 512}),
        TaskValue::array({"onDownloadStart"}),
        TaskValue::array({"onParseProgress", 3, 1}),
        TaskValue::array({"onDownloadStop"}),
        TaskValue::array({"onUploadStart", 2}),
        TaskValue::array({"onUploadCommit", 2}),
        TaskValue::array({"onUploadStop", 2}),
        TaskValue::array({"onSyncSuccess"}),
        TaskValue::array({"onSyncFail", "同步失败", "网络错误"}),
        TaskValue::array({"onSequenceChange", 41}),
        TaskValue::array({"onSyncFinish"}),
    };
    // Comparing whole lists checks order and count along with the arguments: a duplicated, dropped
    // or swapped event fails here.
    EXPECT_EQ(received, expected);
}

TEST_F(SyncEventTest, EngineLogLinesAreWrittenByTheUiThreadsLog)
{
    startBridge();
    onWorker<void>([]() -> QCoro::Task<> {
        SyncLogger logger;
        logger.log(1, QStringLiteral("提交失败"));
        logger.log(2, QStringLiteral("稍后重试"));
        logger.log(3, QStringLiteral("细节"));
        co_return;
    });
    // The lines were sent before the job ended, so the UI thread wrote them before it heard of its end.
    const QString log = logText();
    // The level tag and the message are looked for separately because the time written between
    // them changes from run to run. Level 1 gives the [E] tag.
    EXPECT_TRUE(log.contains(QStringLiteral("[E] TIME: "))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral(" 云同步错误：提交失败\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" 云同步警告：稍后重试\n")));
    // Debug lines stay below the log's level.
    EXPECT_FALSE(log.contains(QStringLiteral("细节")));
}

TEST(SimpleCloudSyncEventTest, RunsOnlyTheCallbacksItWasGiven)
{
    QList<qint64> sequences;
    SimpleCloudSyncEvent event;
    event.callSequenceChange = [&sequences](std::int64_t sequence) { sequences.append(sequence); };
    event.onSyncStart();
    event.onWaitOther(true);
    event.onSendProgress(1, 1);
    event.onUploadCommit(1);
    event.onServiceConnect(true);
    event.onSyncFail(QStringLiteral("同步错误"), QStringLiteral("x"));
    event.onSequenceChange(7);
    // Six of the seven calls above had no callback set and had to pass silently. The one that was
    // set ran once, with 7.
    EXPECT_EQ(sequences, QList<qint64>({7}));

    int calls = 0;
    SimpleCloudSyncEvent all;
    all.callSyncStart = [&calls] { ++calls; };
    all.callUploadStart = [&calls](int) { ++calls; };
    all.callUploadStop = [&calls](int) { ++calls; };
    all.callServiceConnect = [&calls](bool) { ++calls; };
    // No callback is given for the commit step, whatever else is.
    all.onUploadCommit(2);
    // Four callbacks are set by now, so a commit wrongly routed to the upload start or stop
    // callback would show up as a count of 1.
    EXPECT_EQ(calls, 0);
    all.onUploadStart(2);
    all.onUploadStop(2);
    all.onServiceConnect(false);
    all.onSyncStart();
    EXPECT_EQ(calls, 4);
    // A failing callback reaches the caller.
    all.callSyncFinish = [] { throw AppException(QStringLiteral("界面已关闭")); };
    EXPECT_THROW(all.onSyncFinish(), AppException);
}
