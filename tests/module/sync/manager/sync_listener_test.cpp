/*
 * Checks how the sync manager hands progress events to its listeners. An event is an array with
 * the callback's name first and its arguments after; the manager calls that callback on the
 * listeners in the order they were added, and recording listeners write what they hear into a
 * shared log. The first tests feed a manager of their own directly, and the last one sends events
 * from the worker over the bridge. The push state has another way in, through connectivity.
 */
#include "module/write/sync/simple_cloud_sync_event.h"
#include "module/write/sync/sync_event.h"
#include "sync_manager_fixture.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Writes every call it hears as "<name>:<callback> <arguments>" into a shared log.
class RecordingListener : public CloudSyncEvent
{
public:
    // Keeps a reference to the log, so the log must outlive the listener's last call.
    RecordingListener(QString name, QStringList &log)
        : _name(std::move(name))
        , _log(log)
    { }

    QString failOn;

    void onSyncStart() override { note("onSyncStart"); }
    void onWaitOther(bool waiting) override { note("onWaitOther", waiting ? "true" : "false"); }
    void onSendProgress(std::int64_t total, std::int64_t done) override
    {
        note("onSendProgress", QStringLiteral("%1 %2").arg(total).arg(done));
    }
    void onDownloadStart() override { note("onDownloadStart"); }
    void onParseProgress(std::int64_t total, std::int64_t current) override
    {
        note("onParseProgress", QStringLiteral("%1 %2").arg(total).arg(current));
    }
    void onDownloadStop() override { note("onDownloadStop"); }
    void onUploadStart(int kind) override { note("onUploadStart", QString::number(kind)); }
    void onUploadCommit(int kind) override { note("onUploadCommit", QString::number(kind)); }
    void onUploadStop(int kind) override { note("onUploadStop", QString::number(kind)); }
    void onSyncSuccess() override { note("onSyncSuccess"); }
    void onSyncFail(const QString &title, const QString &message) override
    {
        note("onSyncFail", title + QLatin1Char(' ') + message);
    }
    void onSyncFinish() override { note("onSyncFinish"); }
    void onSequenceChange(std::int64_t sequence) override
    {
        note("onSequenceChange", QString::number(sequence));
    }
    void onServiceConnect(bool connected) override { note("onServiceConnect", connected ? "true" : "false"); }

private:
    void note(const char *callback, const QString &arguments = {})
    {
        _log.append(_name + QLatin1Char(':') + QLatin1String(callback)
            + (arguments.isEmpty() ? QString() : QLatin1Char(' ') + arguments));
        // Thrown after the entry is written, so the log shows that the failing listener was called
        // too.
        if (failOn == QLatin1String(callback))
            throw std::runtime_error("listener failed");
    }

    QString _name;
    QStringList &_log;
};

} // namespace

// A manager of the test's own: the listener list and the push state start empty.
class SyncListenerTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingListener> listener(const char *name)
    {
        return std::make_shared<RecordingListener>(QString::fromLatin1(name), log);
    }

    SyncManager manager;
    QStringList log;
};

TEST_F(SyncListenerTest, EachListenerEventCallsItsCallbackOnEveryListenerInOrder)
{
    manager.addSyncListener(listener("a"));
    manager.addSyncListener(listener("b"));
    struct Case
    {
        const char *name;
        TaskValue params;
        QStringList heard;
    };
    // The first seven rows are well formed and reach both listeners. The other six must be dropped
    // without a call or an exception: a name no callback has, the push state, a string where a
    // number belongs, one number of two, an empty array and a bare string.
    const Case cases[] = {
        {"start", TaskValue::array({"onSyncStart"}), {"a:onSyncStart", "b:onSyncStart"}},
        {"waiting", TaskValue::array({"onWaitOther", true}), {"a:onWaitOther true", "b:onWaitOther true"}},
        {"progress", TaskValue::array({"onSendProgress", 2048, 512}),
            {"a:onSendProgress 2048 512", "b:onSendProgress 2048 512"}},
        {"parsing", TaskValue::array({"onParseProgress", 3, 1}),
            {"a:onParseProgress 3 1", "b:onParseProgress 3 1"}},
        {"upload commit", TaskValue::array({"onUploadCommit", 2}),
            {"a:onUploadCommit 2", "b:onUploadCommit 2"}},
        {"failure with a UTF-16 text",
            TaskValue::array({"onSyncFail", message_text::from("同步错误"), "断网"}),
            {"a:onSyncFail 同步错误 断网", "b:onSyncFail 同步错误 断网"}},
        {"sequence", TaskValue::array({"onSequenceChange", 41}),
            {"a:onSequenceChange 41", "b:onSequenceChange 41"}},
        {"unknown name", TaskValue::array({"onSyncPause"}), {}},
        {"push state never comes from the worker", TaskValue::array({"onServiceConnect", true}), {}},
        {"argument of another type", TaskValue::array({"onUploadStop", "2"}), {}},
        {"argument missing", TaskValue::array({"onSendProgress", 5}), {}},
        {"empty event", TaskValue::array(), {}},
        {"not a list", TaskValue("onSyncStart"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_NO_THROW(manager.dispatchListenerEvent(c.params));
        EXPECT_EQ(log, c.heard);
    }
}

TEST_F(SyncListenerTest, AFailingListenerKeepsNoOtherFromHearing)
{
    auto failing = listener("a");
    failing->failOn = QStringLiteral("onSyncFail");
    manager.addSyncListener(failing);
    manager.addSyncListener(listener("b"));
    // Listener a throws on this event after logging it; b must still be called, and a isn't
    // dropped for it, as the next event shows.
    manager.dispatchListenerEvent(TaskValue::array({"onSyncFail", "章节多端冲突", "点击解决章节冲突"}));
    manager.dispatchListenerEvent(TaskValue::array({"onSyncFinish"}));
    EXPECT_EQ(log,
        QStringList({"a:onSyncFail 章节多端冲突 点击解决章节冲突",
            "b:onSyncFail 章节多端冲突 点击解决章节冲突", "a:onSyncFinish", "b:onSyncFinish"}));
}

TEST_F(SyncListenerTest, ThePushStateIsToldToListenersAndKeptForNewOnes)
{
    auto a = listener("a");
    EXPECT_FALSE(manager.isSyncConnected());
    // Asking to be told the state on adding gives nothing yet: no state has been reported, and
    // isSyncConnected answers false for that too.
    manager.addSyncListener(a, true);
    EXPECT_EQ(log, QStringList());

    // A reported false differs from no report: isSyncConnected answers the same, yet the listeners
    // are told, and one added later can be.
    manager.connectivity(false);
    EXPECT_FALSE(manager.isSyncConnected());
    EXPECT_EQ(log, QStringList({"a:onServiceConnect false"}));

    log.clear();
    manager.addSyncListener(listener("b"), true);
    // Added without the flag, so c isn't told the present state, but it does hear the next change.
    manager.addSyncListener(listener("c"));
    EXPECT_EQ(log, QStringList({"b:onServiceConnect false"}));

    log.clear();
    manager.connectivity(true);
    EXPECT_TRUE(manager.isSyncConnected());
    EXPECT_EQ(
        log, QStringList({"a:onServiceConnect true", "b:onServiceConnect true", "c:onServiceConnect true"}));
}

TEST_F(SyncListenerTest, RemovingTakesTheFirstOccurrenceOnly)
{
    auto a = listener("a");
    manager.addSyncListener(a);
    manager.addSyncListener(listener("b"));
    // The same object may be in the list twice, here as a, b, a. Removing it takes the one in
    // front and leaves b, a, so the order of the log tells which one went.
    manager.addSyncListener(a);
    manager.removeSyncListener(a);
    manager.removeSyncListener(listener("absent"));
    manager.dispatchListenerEvent(TaskValue::array({"onSyncStart"}));
    EXPECT_EQ(log, QStringList({"b:onSyncStart", "a:onSyncStart"}));
}

TEST_F(SyncListenerTest, AListenerRemovedDuringADeliveryHearsNoMoreOfIt)
{
    auto b = listener("b");
    auto remover = std::make_shared<SimpleCloudSyncEvent>();
    // This runs in the middle of a delivery. The remover stands before b, so b is gone by the time
    // its turn comes and must not be called; the remover logs nothing, which leaves the log empty.
    remover->callSyncStart = [this, b] { manager.removeSyncListener(b); };
    manager.addSyncListener(remover);
    manager.addSyncListener(b);
    manager.dispatchListenerEvent(TaskValue::array({"onSyncStart"}));
    EXPECT_EQ(log, QStringList());
}

class SyncListenerBridgeTest : public SyncManagerFixture
{
};

TEST_F(SyncListenerBridgeTest, TheWorkersProgressReachesTheListenersThroughTheBridge)
{
    QStringList log;
    auto heard = std::make_shared<RecordingListener>(QStringLiteral("page"), log);
    manager.addSyncListener(heard);
    onWorker<void>([]() -> QCoro::Task<> {
        SyncEvent event;
        event.onSyncStart();
        event.onUploadStart(2);
        event.onSyncFail(QStringLiteral("同步异常"), QStringLiteral("磁盘已满"));
        event.onSequenceChange(7);
        event.onSyncFinish();
        co_return;
    });
    // The manager isn't made by this test, and the listener refers to the local log, so it must
    // leave the list before the log goes out of scope.
    manager.removeSyncListener(heard);
    // The order of the worker's calls must survive the crossing, and so must the argument types,
    // since an argument of another type would get its event dropped.
    EXPECT_EQ(log,
        QStringList({"page:onSyncStart", "page:onUploadStart 2", "page:onSyncFail 同步异常 磁盘已满",
            "page:onSequenceChange 7", "page:onSyncFinish"}));
}
