/*
 * Drives an AppLifecycle through state reports, start-up, the init stages, link opening and
 * dialogs without a window. ScriptedLifecycle overrides the virtual hooks to count calls and to
 * answer dialogs, while the fixture fills the process-wide AppServices table with inert hooks,
 * some of which a test replaces by recording ones. Most tests run a coroutine to its end with
 * waitFor and compare the recorded order or counts. The services table and the key-value storage
 * outlive a test, so TearDown empties the first and waits for the writes of the second.
 */
#include "app/signal_log.h"
#include "testkit/case_name.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_lifecycle.h"
#include "tool/app/app_services.h"
#include "tool/app/first_frame_gate.h"
#include "tool/route/route_link.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

// A life cycle whose dialogs answer from a script and whose hooks are counted.
class ScriptedLifecycle : public AppLifecycle
{
public:
    // What both dialogs return. Left empty, it is the "none" that the safe variants must turn into
    // false.
    std::optional<bool> answer;
    // One "title|button" entry per dialog, so a test can check a default button text that it did
    // not pass itself.
    QStringList prompts;
    int foreground = 0;
    int background = 0;
    int shutdown = 0;
    int firstStartup = 0;
    QStringList linkOrder;
    // Handed out by initialLink(), so it has to be set before onStartupFinish().
    QString startLink;

    QCoro::Task<std::optional<bool>> showConfirm(QString title, QString content, QString btnCancel,
        QString btnConfirm, bool barrierDismissible) override
    {
        prompts << title + QLatin1Char('|') + btnConfirm;
        co_return answer;
    }
    QCoro::Task<std::optional<bool>> showPrompt(
        QString title, QString content, QString btn, bool barrierDismissible) override
    {
        prompts << title + QLatin1Char('|') + btn;
        co_return answer;
    }
    void onForeground() override { ++foreground; }
    void onBackground() override { ++background; }
    void onShutdown() override { ++shutdown; }
    QCoro::Task<> onFirstStartup() override
    {
        ++firstStartup;
        co_return;
    }

    int protocolRegistrations = 0;

protected:
    QString initialLink() override { return startLink; }
    QCoro::Task<> registerProtocol() override
    {
        ++protocolRegistrations;
        co_return;
    }
};

class AppLifecycleTest : public TempHomeTest
{
protected:
    // The storage has to be loaded from the temporary home before a life cycle reads or writes a
    // setting. The inert hooks go in last, and a test then replaces just the ones it observes.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        testkit::fillInert(AppServices::instance());
    }
    void TearDown() override
    {
        // Hooks set by a test capture its local variables by reference, and those are already gone
        // here, so the hooks must go before anything below can run events.
        AppServices::instance().clear();
        // Settings writes the life cycle started end here, with the watchers that delivered them.
        waitFor(kv().waitForWrites());
        // Deferred deletions are asked for by type, because no running event loop is left to carry
        // them out before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedLifecycle _lifecycle;
};

TEST_F(AppLifecycleTest, RepeatedStateReportsRunTheirHookOnce)
{
    using S = AppLifecycleState;
    // The life cycle begins in the foreground, so the first Resumed counts nothing. The first
    // Paused gives background 1 and its repeat nothing, Inactive and Hidden run no counted hook,
    // the next Resumed gives foreground 1, and the last Paused gives background 2.
    for (auto state :
        {S::Resumed, S::Paused, S::Paused, S::Inactive, S::Hidden, S::Resumed, S::Resumed, S::Paused})
        _lifecycle.didChangeAppLifecycleState(state);
    EXPECT_EQ(_lifecycle.foreground, 1);
    EXPECT_EQ(_lifecycle.background, 2);
    EXPECT_FALSE(_lifecycle.isForeground());
    _lifecycle.didChangeAppLifecycleState(S::Detached);
    EXPECT_EQ(_lifecycle.shutdown, 1);
}

TEST_F(AppLifecycleTest, FirstStartupRunsOncePerInstallation)
{
    waitFor(_lifecycle.onStartup());
    EXPECT_EQ(_lifecycle.firstStartup, 1);
    // A stored true means that the first start-up has been done, not that it is still due; the
    // second onStartup() must therefore skip the hook.
    EXPECT_EQ(kv().getBool(QStringLiteral("FirstStartup")), std::optional<bool>(true));
    waitFor(_lifecycle.onStartup());
    EXPECT_EQ(_lifecycle.firstStartup, 1);
}

TEST_F(AppLifecycleTest, InitRunsStagesInOrder)
{
    QStringList order;
    auto &s = AppServices::instance();
    // Builds a hook that logs its start and its end. The name is copied into the inner closure
    // because the parameter of step is gone when the hook runs. A coroutine lambda reads its
    // captures from the closure, which must therefore stay alive across the sleep.
    auto step = [&order](QString name) {
        return [&order, name]() -> QCoro::Task<> {
            order << name + QStringLiteral(">");
            // The pause makes overlap visible: hooks run strictly one after another would log
            // "time>", "<time", "devices>" instead.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            order << QStringLiteral("<") + name;
        };
    };
    s.timeInit = step(QStringLiteral("time"));
    s.devicesInit = step(QStringLiteral("devices"));
    s.writerDatabaseInit = step(QStringLiteral("writer"));
    s.masterInit = step(QStringLiteral("master"));
    waitFor(_lifecycle.init());
    // Both stage-1 steps start before either ends; stage 2 starts after both ended.
    EXPECT_EQ(order,
        (QStringList {"time>", "devices>", "<time", "<devices", "writer>", "<writer", "master>", "<master"}));
}

// The worker started ahead of init() is the one init() waits for: started once, and the stores'
// stage ends only after it is up.
TEST_F(AppLifecycleTest, InitWaitsForTheWorkerStartedAhead)
{
    QStringList order;
    int starts = 0;
    auto &s = AppServices::instance();
    s.buildProcessUi = [&order, &starts]() -> QCoro::Task<> {
        ++starts;
        order << QStringLiteral("worker>");
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        order << QStringLiteral("<worker");
    };
    s.masterInit = [&order]() -> QCoro::Task<> {
        order << QStringLiteral("master");
        co_return;
    };
    _lifecycle.startWorker();
    // The second call must join the worker already under way, which the single start counted below
    // proves.
    _lifecycle.startWorker();
    // No event has been processed yet, so this shows that the worker runs up to its first
    // suspension inside startWorker() itself.
    EXPECT_EQ(order, QStringList {"worker>"});
    waitFor(_lifecycle.init());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(order, (QStringList {"worker>", "<worker", "master"}));
}

// A worker that cannot start fails init(), where the splash shows the failure, not the caller that
// started it ahead; a throw before the worker's first step too.
TEST_F(AppLifecycleTest, WorkerStartedAheadFailsInit)
{
    const QString text = QStringLiteral("工作线程启动失败：测试");
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "thrown at once" : "thrown later");
        // This outer lambda is a plain function that returns a task, so its throw leaves the call
        // before any task exists. The inner lambda is a coroutine and throws only after it was
        // suspended; it takes the text as a parameter, which is copied into the coroutine frame,
        // because its temporary closure dies at the return.
        AppServices::instance().buildProcessUi = [text, atOnce]() -> QCoro::Task<> {
            if (atOnce)
                throw AppException(text);
            return [](QString failure) -> QCoro::Task<> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                throw AppException(failure);
            }(text);
        };
        // A new life cycle for each round, since one object keeps the worker it has already
        // started.
        ScriptedLifecycle lifecycle;
        // Stands outside the try block: an exception escaping from here would fail the test, as
        // the failure has to be kept for init().
        lifecycle.startWorker();
        try {
            waitFor(lifecycle.init());
            ADD_FAILURE() << "init() ended without the worker";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), text);
        }
    }
}

// One account state and the hooks expected for it, in call order. A uid of 0 is the guest; for any
// other uid in the table, logged decides between the online and the offline hooks.
struct AccountCase
{
    const char *name;
    int uid;
    bool logged;
    QStringList expected;
};

class StartupFinishTest
    : public AppLifecycleTest
    , public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(StartupFinishTest, AccountHooksFollowTheAccountMode)
{
    QStringList calls;
    auto &s = AppServices::instance();
    s.masterUid = [] { return GetParam().uid; };
    s.masterIsUserLogged = [] { return GetParam().logged; };
    s.initCloudSyncFloat = [&] { calls << QStringLiteral("float"); };
    s.messagerOnline = [&] { calls << QStringLiteral("push"); };
    s.refreshUserInfoProfileMember = [&] { calls << QStringLiteral("refresh"); };
    s.syncConnectivityOff = [&] { calls << QStringLiteral("offline"); };
    s.writeRecordCheck = [&] { calls << QStringLiteral("records"); };
    // The calls are compared right after this returns, with no event processing between, so the
    // account hooks have to run within the call.
    _lifecycle.onStartupFinish();
    EXPECT_EQ(calls, GetParam().expected);
}

// Uid 5 without a login gives float, offline, records. With a login, push and refresh take the
// place of offline. The record check comes last in all three cases.
INSTANTIATE_TEST_SUITE_P(Accounts, StartupFinishTest,
    ::testing::Values(AccountCase {"Guest", 0, false, {"records"}},
        AccountCase {"NotSignedIn", 5, false, {"float", "offline", "records"}},
        AccountCase {"SignedIn", 5, true, {"float", "push", "refresh", "records"}}),
    testkit::CaseName());

class CountingHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("hint"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override
    {
        opened << query.value(QStringLiteral("info"));
        co_return;
    }
    QStringList opened;
};

TEST_F(AppLifecycleTest, StartLinkIsOpenedWhenStartupFinishes)
{
    auto handler = std::make_shared<CountingHandler>();
    _lifecycle.routeLink()->addHandler(handler);
    _lifecycle.startLink = QStringLiteral("zerapond://hint?type=toast&info=hi");
    _lifecycle.onStartupFinish();
    // The link is opened asynchronously, so the test waits for the handler instead of checking at
    // once.
    EXPECT_TRUE(waitUntil([&] { return !handler->opened.isEmpty(); }));
    EXPECT_EQ(handler->opened, (QStringList {"hi"}));
    EXPECT_EQ(_lifecycle.protocolRegistrations, 1);
}

// Registering the link scheme writes a file and runs the desktop's helper: it waits for the first
// frame, and the start link with it; the account's start does not wait.
TEST_F(AppLifecycleTest, LinksFollowTheFirstFrame)
{
    auto handler = std::make_shared<CountingHandler>();
    _lifecycle.routeLink()->addHandler(handler);
    _lifecycle.startLink = QStringLiteral("zerapond://hint?type=toast&info=hi");
    QStringList calls;
    AppServices::instance().writeRecordCheck = [&] { calls << QStringLiteral("records"); };
    FirstFrameGate::hold();
    _lifecycle.onStartupFinish();
    // Gives queued work its chance to run, so the zero below means that registration is held back
    // and not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(_lifecycle.protocolRegistrations, 0);
    EXPECT_TRUE(handler->opened.isEmpty());
    EXPECT_EQ(calls, QStringList {QStringLiteral("records")});

    FirstFrameGate::release();
    // Checked before any further event processing: release() itself starts the registration.
    EXPECT_EQ(_lifecycle.protocolRegistrations, 1);
    EXPECT_TRUE(waitUntil([&] { return !handler->opened.isEmpty(); }));
    EXPECT_EQ(handler->opened, (QStringList {"hi"}));
}

TEST_F(AppLifecycleTest, SafeDialogsTurnNoneIntoFalse)
{
    _lifecycle.answer = std::nullopt;
    EXPECT_FALSE(waitFor(_lifecycle.showConfirmSafe(QStringLiteral("T"), QStringLiteral("C"))));
    EXPECT_FALSE(waitFor(_lifecycle.showPromptSafe(QStringLiteral("P"), QStringLiteral("C"))));
    _lifecycle.answer = true;
    EXPECT_TRUE(waitFor(_lifecycle.showConfirmSafe(QStringLiteral("T"), QStringLiteral("C"))));
    // Entry 1 comes from showPromptSafe(), which was given no button text, so this is its default
    // one.
    EXPECT_EQ(_lifecycle.prompts.at(1), QStringLiteral("P|立即前往"));
}

TEST(AppLifecycleGlobalTest, SecondAssignmentFails)
{
    ScriptedLifecycle first;
    ScriptedLifecycle second;
    setAppLifecycle(&first);
    EXPECT_EQ(appLifecycle(), &first);
    EXPECT_THROW(setAppLifecycle(&second), AppException);
    // The global pointer refers to a local object and must be cleared before that goes out of
    // scope. The null afterwards also shows that the refused second assignment left nothing
    // behind.
    clearAppLifecycle(&first);
    EXPECT_EQ(appLifecycle(), nullptr);
}

} // namespace
