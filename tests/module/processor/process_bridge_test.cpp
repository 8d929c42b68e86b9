/*
 * Drives a real bridge between a UI thread and its worker thread and checks what the other side
 * sees: answers, failures, events and log lines. The test body runs on the UI thread, sends with
 * executeTask() and turns the loop with waitFor(); work that must run on the worker goes there as
 * a coroutine factory through onWorker() or failureOnWorker(). startBridge() takes the worker's
 * registrations first and the UI's handlers second. Tests that need to step in between call
 * start(), run() and startup() themselves, in that order. Log checks come after the waits, once
 * the tasks that cause the lines have been answered.
 */
#include "data/database/index/element_name_index.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "module/processor/calls/master_calls.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/processor/fixture/probe_services.h"
#include "module/processor/forwarding_service.h"
#include "module/processor/pending_tasks.h"
#include "testkit/scoped_environment.h"
#include "tool/app/startup_fatal_error.h"
#include "util/argument_error.h"
#include "util/message_text.h"
#include "util/service_error.h"

#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// An executor kind that no worker registers.
class AbsentExecutor : public Executor
{
public:
    AbsentExecutor()
        : Executor(QStringLiteral("Absent"))
    { }
    // No test reaches this body: the class serves as a type to look up, and the lookup fails
    // first.
    QCoro::Task<TaskValue> execute(QString, TaskValue) override { co_return TaskValue(); }
};

namespace {

// A task the UI thread sends and its failure message, or "<no failure>".
QString uiFailure(
    ProcessUi &process, const QString &name, const QString &function, TaskValue params = TaskValue::array())
{
    // Catches AppException and what derives from it; an exception of another kind passes through
    // to the test.
    try {
        waitFor(process.executeTask(name, function, std::move(params)));
    } catch (const AppException &error) {
        return error.message();
    }
    // A marker instead of an empty text, so a task that wrongly succeeds is told apart from one
    // that failed with an empty message.
    return QStringLiteral("<no failure>");
}

// Returns a factory, not a running task: ProcessWork::current() has to be asked on the worker, so
// the coroutine may only be created there. The arguments are captured by value because they change
// threads. They are read before the first co_await; after it the coroutine touches nothing but its
// own locals.
std::function<QCoro::Task<TaskValue>()> workerTask(
    QString name, QString function, TaskValue params = TaskValue::array())
{
    return [name, function, params]() -> QCoro::Task<TaskValue> {
        auto pending = ProcessWork::current()->executeTask(name, function, params);
        TaskValue answer = co_await std::move(pending);
        co_return answer;
    };
}

// Has the shape of the setup's config callback, so tests can pass it to startBridge() as it
// stands.
void addProbe(ProcessWork &work)
{
    work.registerExecutor(std::make_shared<ProbeExecutor>());
}

} // namespace

class ProcessBridgeTest : public BridgeFixture
{
};

TEST_F(ProcessBridgeTest, HandshakeReadiesTheWorkerWithTheProgramsValues)
{
    startBridge(addProbe);
    EXPECT_TRUE(process->isStarted());
    // Plain copies of the worker's values, so the comparisons below run on the test's thread and
    // not inside the worker's coroutine.
    struct Seen
    {
        bool debug;
        QString dataDir;
        QString cacheDir;
        std::optional<QString> documentDir;
        QString deviceId;
        qint64 uid;
    };
    const Seen seen = onWorker<Seen>([]() -> QCoro::Task<Seen> {
        const WorkEnvironment &environment = ProcessWork::current()->environment();
        co_return Seen {environment.debug(), environment.storage().dataDir(),
            environment.storage().cacheDir(), environment.storage().documentDir(), environment.deviceId(),
            environment.uid()};
    });
    EXPECT_TRUE(seen.debug);
    EXPECT_EQ(seen.dataDir, dataDir);
    EXPECT_EQ(seen.cacheDir, path("cache"));
    EXPECT_EQ(seen.documentDir, path("documents"));
    EXPECT_EQ(seen.deviceId, Devices::get().deviceId());
    // This test stores no MasterUid, and without an account the uid is 0, the same value a logout
    // leads to in the next test.
    EXPECT_EQ(seen.uid, 0);
    // The worker's element-name index of the uid was opened.
    EXPECT_TRUE(QDir(dataDir + QStringLiteral("/indexes")).exists());
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("异步任务已启动")));
    EXPECT_TRUE(log.contains(QStringLiteral("异步任务已就绪")));
}

TEST_F(ProcessBridgeTest, AccountSwitchesFollowTheWorkersPreparation)
{
    // The three phases are taken apart here because the first sign-in has to fall between run()
    // and startup().
    process = std::make_unique<ProcessUi>(WorkConfig::setup());
    waitFor(process->start());
    const UiHandlerServices services = handlerServices();
    // The UI's handlers are registered in run()'s callback, before startup() makes the worker ask
    // for them; without the Tool handler startup() fails, as a later test shows.
    waitFor(process->run([services](ProcessUi &ui) { uiConfig(ui, services); }));
    // A sign-in before the worker is ready: the account is stored first, the worker reads it then.
    waitFor(store.setInt(QStringLiteral("MasterUid"), 12));
    waitFor(process->call<MasterCalls::OnAccountLogin>(12, false));
    waitFor(process->startup());
    // Asks on the worker each time, because the index under test is the one the worker uses. The
    // results go 12, 13, 0: stored before the start, switched while running, logged out.
    const auto indexUid = [this] {
        return onWorker<qint64>([]() -> QCoro::Task<qint64> { co_return ElementNameIndex::indexes().uid(); });
    };
    EXPECT_EQ(indexUid(), 12);
    // Once ready, a switch reopens the worker's index for the new account.
    waitFor(process->call<MasterCalls::OnAccountLogin>(13, false));
    EXPECT_EQ(indexUid(), 13);
    waitFor(process->call<MasterCalls::OnAccountLogout>());
    EXPECT_EQ(indexUid(), 0);
}

TEST_F(ProcessBridgeTest, StartedCallbackRunsBeforeLaunchCompletes)
{
    ProcessWork::Setup setup = WorkConfig::setup();
    process = std::make_unique<ProcessUi>(setup);
    waitFor(process->start());
    const UiHandlerServices services = handlerServices();
    waitFor(process->run([services](ProcessUi &ui) { uiConfig(ui, services); }));
    // Captured by reference below, which holds because waitFor() does not leave this frame before
    // startup() has completed.
    bool started = false;
    waitFor(process->startup([&started] { started = true; }));
    EXPECT_TRUE(started);
}

TEST_F(ProcessBridgeTest, AWorkerThatDoesNotAnswerFailsTheStartUpAfterTheWatchdog)
{
    // Shared between the test and the callback on the worker, so the semaphore lives as long as
    // either still uses it.
    auto gate = std::make_shared<QSemaphore>();
    ProcessWork::Setup setup = WorkConfig::setup();
    // The worker is stuck in its registration and cannot answer 10.
    setup.config = [gate](ProcessWork &) { gate->acquire(); };
    process = std::make_unique<ProcessUi>(setup);
    // 50 ms is the 0.05秒 in the expected message. It has to be set before run(), which is the call
    // that waits for the handshake.
    process->setWatchdog(50ms);
    waitFor(process->start());
    try {
        waitFor(process->run({}));
        // ADD_FAILURE() and not FAIL(): FAIL() would return from the test at once, skip the
        // release below and leave the worker blocked in acquire().
        ADD_FAILURE() << "the handshake completed";
    } catch (const StartupFatalError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("工作线程握手超时：0.05秒内没有应答，请重新启动程序"));
    }
    // Lets the worker out of its config callback; until then its thread can neither go on nor end.
    gate->release();
    EXPECT_TRUE(logText().contains(QStringLiteral("ProcessUi: 工作线程握手超时")));
}

TEST_F(ProcessBridgeTest, AWorkerThatCannotGetReadyFailsTheStartUpAtOnce)
{
    // The worker's element-name index cannot be opened: a file stands where its folder goes.
    QFile blocker(dataDir + QStringLiteral("/indexes"));
    // Opening for writing creates the file, and a folder of the same name can then not be made.
    // ASSERT, since without the blocker the start-up would simply succeed.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        startBridge();
        ADD_FAILURE() << "the worker got ready";
    } catch (const StartupFatalError &error) {
        // Only the prefix is compared, as the rest of the message tells the cause of the failed
        // opening. The full text is streamed out if the prefix does not match.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("工作线程启动失败：")))
            << qPrintable(error.message());
    }
    EXPECT_FALSE(process->isStarted());
    EXPECT_TRUE(logText().contains(QStringLiteral("ProcessWork listen:")));
}

TEST_F(ProcessBridgeTest, AWorkerThatCannotRegisterItsExecutorsFailsTheStartUpAtOnce)
{
    ProcessWork::Setup setup = WorkConfig::setup();
    // Thrown on the worker, yet expected from run() on the UI thread, as a StartupFatalError whose
    // message is the fixed prefix followed by this text.
    setup.config = [](ProcessWork &) { throw AppException(QStringLiteral("执行器无法创建")); };
    process = std::make_unique<ProcessUi>(setup);
    // Far beyond the test's run: the failure is told, not waited out.
    process->setWatchdog(std::chrono::hours(1));
    waitFor(process->start());
    try {
        waitFor(process->run({}));
        ADD_FAILURE() << "the handshake completed";
    } catch (const StartupFatalError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("工作线程启动失败：执行器无法创建"));
    }
}

TEST_F(ProcessBridgeTest, AWorkerWithoutItsToolHandlerFailsTheStartUpAtOnce)
{
    process = std::make_unique<ProcessUi>(WorkConfig::setup());
    waitFor(process->start());
    // The empty callback registers no handler. The handshake still completes; the lack shows only
    // in startup(), when the worker asks for Tool. The message joins the start-up prefix with the
    // usual text for an unknown handler.
    waitFor(process->run({}));
    try {
        waitFor(process->startup());
        ADD_FAILURE() << "the worker got ready";
    } catch (const StartupFatalError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("工作线程启动失败：未找到Tool处理器"));
    }
}

TEST_F(ProcessBridgeTest, FailuresCarryTheBridgesTexts)
{
    startBridge(addProbe);
    struct Case
    {
        const char *name;
        QString failure;
        QString expected;
    };
    // The tasks run while this array is built, one after another in the order written; the loop
    // below only compares. So the log read after it covers all the cases. Those through
    // uiFailure() fail on the worker, those through workerTask() in a handler on the UI thread.
    // Positions in messages count from one: in {"n", "12"} the text "12" is the second parameter,
    // where setInt wants a number.
    const Case cases[] = {
        {"unknown executor", uiFailure(*process, "Nope", "run"), "未找到Nope执行器"},
        {"unknown executor function", uiFailure(*process, "MasterExecutor", "nope"),
            "MasterExecutor执行器未找到nope方法"},
        {"missing executor parameter", uiFailure(*process, "Probe", "echo"),
            "可能Probe执行器Executor的echo方法，缺少必要参数"},
        {"unknown handler", failureOnWorker(workerTask("Nope", "run")), "未找到Nope处理器"},
        {"unknown handler function", failureOnWorker(workerTask("Tool", "MasterUid")),
            "Tool处理器未找到MasterUid方法"},
        {"missing handler parameter", failureOnWorker(workerTask("Biz", "getBookId$NameByBookId")),
            "可能Biz处理器Handler的getBookId$NameByBookId方法，缺少必要参数"},
        {"missing kv parameter", failureOnWorker(workerTask("kv", "getString")),
            "可能kv处理器Handler的getString方法，缺少必要参数"},
        {"wrong parameter type", failureOnWorker(workerTask("kv", "setInt", {"n", "12"})),
            "kv.setInt 的第2个参数类型错误"},
        {"unknown log level", failureOnWorker(workerTask("Biz", "log", {"fatal", "行"})), "缺少Log类型"},
        {"plain text", uiFailure(*process, "Probe", "fail", {"text"}), "文本错误"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.failure, c.expected) << c.name;
    // Texts pass unlogged; the type error is an error object and is logged once, where it happened.
    const QString log = logText();
    // Exactly one: of the failures raised on the UI side, only the wrong parameter type is an
    // error object.
    EXPECT_EQ(log.count(QStringLiteral("ProcessUi onReceiveTask:")), 1) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("kv.setInt 的第2个参数类型错误")));
    EXPECT_FALSE(log.contains(QStringLiteral("未找到Nope")));
}

TEST_F(ProcessBridgeTest, ErrorObjectsKeepTheirKindAndFields)
{
    startBridge(addProbe);
    // Each block asks ProbeExecutor::fail() for one kind and catches exactly the type expected
    // back. A failure of another type escapes its block and ends the test.
    try {
        waitFor(process->executeTask("Probe", "fail", {"clientDocSync"}));
        ADD_FAILURE();
    } catch (const ClientDocSyncException &error) {
        EXPECT_EQ(error.error(), 3101);
        EXPECT_EQ(error.message(), QStringLiteral("查询的文档数目不一致"));
    }
    try {
        waitFor(process->executeTask("Probe", "fail", {"docSync"}));
        // Handlers are tried in the order written, so the client kind stands before the plain one;
        // the other way round, a wrong kind could pass unseen.
        ADD_FAILURE();
    } catch (const ClientDocSyncException &) {
        ADD_FAILURE() << "a plain sync error came back as a client one";
    } catch (const DocSyncException &error) {
        EXPECT_EQ(error.error(), 1101);
    }
    try {
        waitFor(process->executeTask("Probe", "fail", {"service"}));
        ADD_FAILURE();
    } catch (const ServiceError &error) {
        EXPECT_EQ(error.code(), 401);
        EXPECT_EQ(error.message(), QStringLiteral("登录已失效"));
    }
    try {
        waitFor(process->executeTask("Probe", "fail", {"argument"}));
        ADD_FAILURE();
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), QStringLiteral("docAttrKey"));
        EXPECT_EQ(error.value(), QStringLiteral("title2"));
        EXPECT_EQ(error.message(), QStringLiteral("BookChapter fillDocumentEntity配置错误"));
    }
    try {
        // fail() knows no kind "std" and falls through to its last line, a
        // std::runtime_error("boom"). It comes back as RemoteTaskError, which keeps the message
        // and the name of the original type.
        waitFor(process->executeTask("Probe", "fail", {"std"}));
        ADD_FAILURE();
    } catch (const RemoteTaskError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("boom"));
        EXPECT_EQ(error.error().name, QStringLiteral("std::runtime_error"));
    }
    // The worker's error objects are logged through the UI thread's log.
    const QString log = logText();
    // One entry for each task above: clientDocSync, docSync, service, argument and std.
    EXPECT_EQ(log.count(QStringLiteral("ProcessWork onReceiveTask:")), 5) << qPrintable(log);
    // The worker goes on.
    EXPECT_EQ(waitFor(process->executeTask("Probe", "echo", {7})), TaskValue(7));
}

TEST_F(ProcessBridgeTest, TasksInterleaveWhileTheOtherSideIsWaiting)
{
    // RelayHandler needs the bridge itself to ask the worker back, so it is made inside the
    // callback, where the ProcessUi is at hand. With 4 the path is: relay sends 4, back asks echo
    // for 4 * 10 = 40, and relay adds one, which gives 41.
    startBridge(addProbe, [](ProcessUi &ui) { ui.registerHandler(std::make_shared<RelayHandler>(ui)); });
    // UI → worker "relay" → UI "back" → worker "echo" → … each side answers while it waits itself.
    EXPECT_EQ(waitFor(process->executeTask("Probe", "relay", {4})), TaskValue(41));
    // Both sides at once, several times over.
    std::vector<QCoro::Task<TaskValue>> running;
    // All twenty are sent before the first is awaited, so many are open at once and answers must
    // find their task by id.
    for (int i = 1; i <= 20; ++i)
        running.push_back(process->executeTask("Probe", "relay", {i}));
    // Awaited in sending order whatever order they finish in. The i-th answer is i * 10 + 1, from
    // 11 up to 201, so a mixed-up answer shows as a wrong number.
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(waitFor(std::move(running[size_t(i - 1)])), TaskValue(i * 10 + 1));
    // The worker reaches the settings store only through the bridge, and sees its own writes.
    EXPECT_EQ(waitFor(process->executeTask("Probe", "kv", {"sequence:9", 12})), TaskValue(12));
    // Read straight from the test's store: this proves that the value arrived there and was not
    // merely echoed within the worker.
    EXPECT_EQ(store.getInt("sequence:9"), 12);
}

TEST_F(ProcessBridgeTest, TextsCrossUnitForUnit)
{
    startBridge(addProbe);
    // Full-width spaces, markup, a surrogate pair and an unpaired surrogate, which UTF-8 would lose.
    QString chapter = QStringLiteral("　　«角»张三‼看向窗外\U0001F600");
    chapter.append(QChar(0xD800));
    chapter.append(QStringLiteral("。"));
    const TaskValue back
        = waitFor(process->executeTask("Probe", "echo", TaskValue::array({message_text::from(chapter)})));
    EXPECT_EQ(message_text::toQString(back), chapter);
    // The settings store takes such a text as it takes a plain one.
    const TaskValue stored
        = onWorker<TaskValue>(workerTask("kv", "setString", {"draft", message_text::from(chapter)}));
    EXPECT_EQ(stored, TaskValue(true));
    EXPECT_EQ(store.getString("draft"), chapter);
}

TEST_F(ProcessBridgeTest, OrderIsKeptPerSender)
{
    // The test keeps its own reference to the handler so that it can read the arrival list after
    // the tasks are done.
    auto order = std::make_shared<OrderHandler>();
    startBridge(addProbe, [order](ProcessUi &ui) { ui.registerHandler(order); });
    // "order" sends its 200 tasks before it awaits one, so their arrival order on the UI thread is
    // the sending order only if the bridge keeps it. The handler notes each number on arrival and
    // answers it, so the answers, collected in sending order, end with 199.
    const TaskValue answers = waitFor(process->executeTask("Probe", "order", {200}));
    QList<qint64> expected;
    for (qint64 i = 0; i < 200; ++i)
        expected.append(i);
    EXPECT_EQ(*order->arrived, expected);
    EXPECT_EQ(answers.size(), 200u);
    EXPECT_EQ(answers.back(), TaskValue(199));

    // Filled by the callback on the UI thread. The test waits for the answer of "notify" alone and
    // never for the events, so a complete list proves that they came first.
    QList<qint64> events;
    process->registerEvent(
        "order:", [&events](const TaskValue &params) { events.append(params[0].get<qint64>()); });
    waitFor(process->executeTask("Probe", "notify", {"order:", 100}));
    // Events posted before the answer arrive before it.
    EXPECT_EQ(events.size(), 100);
    EXPECT_EQ(events, expected.mid(0, 100));
}

TEST_F(ProcessBridgeTest, EventsReachEveryKeyThatBeginsWithTheirName)
{
    startBridge(addProbe);
    QStringList calls;
    // Makes a callback that owns a copy of its key, as the loop variable is gone when the event
    // comes. It notes the key followed by the event's number; "notify" with count 1 sends just 0,
    // so "status:5" is noted as "status:50".
    const auto record = [&calls](const QString &key) {
        return [&calls, key](
                   const TaskValue &params) { calls.append(key + QString::number(params[0].get<qint64>())); };
    };
    // The order of registration matters: the expected lists name the callbacks in this order.
    for (const char *key : {"status:", "status:5", "status:snapshot", "listener:", "status:12"})
        process->registerEvent(key, record(key));
    struct Case
    {
        const char *event;
        QStringList reached;
    };
    // The event's name must be the beginning of the key, not the reverse: "status:1" reaches
    // "status:12", while "status:5" does not reach the shorter key "status:". An event that no key
    // begins with is dropped without an error, as "other:" shows.
    const Case cases[] = {
        {"status:", {"status:0", "status:50", "status:snapshot0", "status:120"}},
        {"status:5", {"status:50"}},
        {"status:1", {"status:120"}},
        {"listener:", {"listener:0"}},
        {"other:", {}},
    };
    for (const Case &c : cases) {
        calls.clear();
        waitFor(process->executeTask("Probe", "notify", {c.event, 1}));
        EXPECT_EQ(calls, c.reached) << c.event;
    }
    // Without an id the name is the bare prefix, which by the rule above reaches the callbacks of
    // all documents; with an id it narrows to keys beginning with that id.
    EXPECT_EQ(Event::docStatus(), QStringLiteral("status:"));
    EXPECT_EQ(Event::docStatus(QStringLiteral("7")), QStringLiteral("status:7"));
}

TEST_F(ProcessBridgeTest, EventCallbacksFailAloneAndMayUnregisterOthers)
{
    startBridge(addProbe);
    QStringList calls;
    // Throws after noting its call. The callbacks behind it must still run, and the failure ends
    // up in the log instead of with the sender.
    process->registerEvent("status:1", [&calls](const TaskValue &) {
        calls.append("first");
        throw AppException(QStringLiteral("回调失败"));
    });
    // Unregisters a key while the same event is being handed round. "status:3" stands behind this
    // one and must no longer be called, so the dispatch may not rely on a list taken beforehand
    // alone.
    process->registerEvent("status:2", [&](const TaskValue &) {
        calls.append("second");
        process->unregisterEvent("status:3");
    });
    process->registerEvent("status:3", [&calls](const TaskValue &) { calls.append("third"); });
    process->registerEvent("status:4", [&calls](const TaskValue &) { calls.append("fourth"); });
    // Registering a key again replaces its callback where it stands.
    process->registerEvent("status:4", [&calls](const TaskValue &) { calls.append("fourth again"); });
    // A key that was never registered: nothing happens.
    process->unregisterEvent("status:none");
    waitFor(process->executeTask("Probe", "notify", {"status:", 1}));
    EXPECT_EQ(calls, QStringList({"first", "second", "fourth again"}));
    EXPECT_TRUE(logText().contains(QStringLiteral("ProcessUi onReceiveEvent:回调失败")));
}

TEST_F(ProcessBridgeTest, StrayAnswersAndHandshakeStepsChangeNothing)
{
    startBridge(addProbe);
    // An answer for a task that is not pending, and steps that mean nothing, on both sides.
    onWorker<void>([]() -> QCoro::Task<> {
        // Sent through the bare endpoint, since executeTask() would hand out an id of its own and
        // make the task pending.
        const ProcessEndpoint &endpoint = ProcessWork::current()->endpoint();
        TaskResult stray;
        stray.id = 99999;
        endpoint.send(stray);
        endpoint.send(99);
        endpoint.send(10);
        co_return;
    });
    TaskResult stray;
    stray.id = 88888;
    process->endpoint().send(stray);
    process->endpoint().send(42);
    // Also works as a barrier. Messages of one sender keep their order, so the worker has dealt
    // with the stray ones before it sees this echo, and its own stray ones reach the UI thread
    // before the answer. After this line both log entries must be there.
    EXPECT_EQ(waitFor(process->executeTask("Probe", "echo", {"还在"})), TaskValue("还在"));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("process ui TaskResult 不存在 => id: 99999")));
    EXPECT_TRUE(log.contains(QStringLiteral("process work TaskResult 不存在 => id: 88888")));
}

TEST_F(ProcessBridgeTest, ParametersLeftOutArriveAsAnEmptyList)
{
    startBridge(addProbe);
    EXPECT_EQ(waitFor(process->executeTask("Probe", "params")), TaskValue::array());
    // An explicit null counts as left out too: the executor gets an empty list and never sees the
    // null. The line below checks the same in the other direction, from worker to handler.
    EXPECT_EQ(waitFor(process->executeTask("Probe", "params", nullptr)), TaskValue::array());
    EXPECT_EQ(onWorker<TaskValue>(workerTask("Devices", "get", nullptr)), Devices::get().toJson());
}

TEST_F(ProcessBridgeTest, AFailureThatReachesTheWorkersLoopIsLoggedAndTheWorkerGoesOn)
{
    startBridge(addProbe, [](ProcessUi &ui) { ui.registerHandler(std::make_shared<RelayHandler>(ui)); });
    // Callbacks on the worker's loop that let their failure out: a queued call, then a timer's.
    QObject *workerLoop = QAbstractEventDispatcher::instance(process->workerThread());
    QMetaObject::invokeMethod(
        workerLoop, [] { throw AppException(QStringLiteral("排队任务失败")); }, Qt::QueuedConnection);
    EXPECT_EQ(waitFor(process->executeTask("Probe", "echo", {"还在"})), TaskValue("还在"));
    auto fired = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        workerLoop,
        [workerLoop, fired] {
            // Started from a queued call so that it is set up on the worker itself. The exception
            // then leaves a timer's callback, a different way into the loop than the queued call
            // above.
            QTimer::singleShot(1, workerLoop, [fired] {
                // Must come before the throw, or the test would wait forever in acquire().
                fired->release();
                throw std::runtime_error("定时任务失败");
            });
        },
        Qt::QueuedConnection);
    // Blocks the UI thread outright, without turning its loop. That works because the timer's
    // callback needs nothing from this thread before it releases.
    fired->acquire();
    // Sent after the timer's failure: answered once the loop has gone on.
    EXPECT_EQ(waitFor(process->executeTask("Probe", "relay", {4})), TaskValue(41));
    EXPECT_FALSE(process->hasWorkerEnded());
    const QString log = logText();
    // An AppException is logged by its message alone, another exception with its type name in
    // front.
    EXPECT_TRUE(log.contains(QStringLiteral("异步任务错误 exception:排队任务失败"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("异步任务错误 exception:std::runtime_error: 定时任务失败")));
    // Its state is the same: the handshake's values are still there, tasks still flow both ways.
    EXPECT_EQ(onWorker<TaskValue>(workerTask("Devices", "get")), Devices::get().toJson());
}

TEST_F(ProcessBridgeTest, AWorkerThatEndsFailsItsPendingAndLaterTasks)
{
    // "Hold"/"wait" on the UI thread answers only when the test lets it.
    Completer<bool> letGo;
    auto hold = std::make_shared<ForwardingHandler>(
        QStringLiteral("Hold"), [letGo](QString, TaskValue) -> QCoro::Task<TaskValue> {
            // Copied into the coroutine's frame, so it stays valid through the wait whatever
            // becomes of the lambda. The copy must share its state with the test's letGo, or
            // complete() below would release nothing.
            Completer<bool> released = letGo;
            co_await released;
            co_return TaskValue(true);
        });
    // "Gate"/"wait" ends the worker's loop, then waits for the UI thread.
    startBridge(
        [](ProcessWork &work) {
            work.registerExecutor(std::make_shared<ForwardingExecutor>(
                QStringLiteral("Gate"), [](QString, TaskValue) -> QCoro::Task<TaskValue> {
                    // exit() only tells the loop to return, so the code below still runs and sends
                    // its task. But no loop is left to receive the answer, and "Gate" stays
                    // pending until the bridge fails it.
                    QThread::currentThread()->exit(3);
                    auto holding = ProcessWork::current()->executeTask(
                        QStringLiteral("Hold"), QStringLiteral("wait"), {});
                    TaskValue answer = co_await std::move(holding);
                    co_return answer;
                }));
        },
        [hold](ProcessUi &ui) { ui.registerHandler(hold); });
    EXPECT_EQ(uiFailure(*process, "Gate", "wait"), QStringLiteral("工作线程已退出"));
    // The failed task alone does not prove that the thread's end has been noted, so events are
    // handled until it has. WaitForMoreEvents sleeps in between instead of spinning.
    while (!process->hasWorkerEnded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // No "Probe" is registered in this test, yet the message is that of the ended worker: the task
    // is refused before any executor is looked for.
    EXPECT_EQ(uiFailure(*process, "Probe", "echo", {1}), QStringLiteral("工作线程已退出"));
    // The 3 is the code given to exit() above; a normal stop() logs 0, as the next test checks.
    EXPECT_TRUE(logText().contains(QStringLiteral("异步任务退出 exitData:3")));
    // The held answer finds no worker; nothing breaks.
    letGo.complete(true);
    // One more turn of the loop, so that whatever the released handler has queued runs while the
    // test can still see it.
    QCoreApplication::processEvents();
}

TEST_F(ProcessBridgeTest, StoppingFailsPendingTasksAndLogsTheEnd)
{
    startBridge(addProbe);
    // Sent, and not answered yet when the bridge stops: the answer can only arrive in a later turn.
    auto pending = process->executeTask("Probe", "echo", {1});
    process->stop();
    try {
        waitFor(std::move(pending));
        ADD_FAILURE();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("工作线程已退出"));
    }
    EXPECT_EQ(uiFailure(*process, "Probe", "echo", {2}), QStringLiteral("工作线程已退出"));
    EXPECT_TRUE(process->hasWorkerEnded());
    EXPECT_TRUE(logText().contains(QStringLiteral("异步任务退出 exitData:0")));
}

// A worker stuck in a job past stop()'s bound may still write into the run's own cache folder: the
// folder is kept when the storage goes at the process's exit, and the log says so.
TEST_F(ProcessBridgeTest, AWorkerLeftRunningKeepsTheRunsOwnCacheFolder)
{
    ScopedEnvironment environment;
    // With no cache home and only a relative HOME, the cache folder ends up below TMPDIR. The
    // assertion on the prefix checks this before anything else relies on it, as the test removes
    // that folder at the end.
    environment.set("XDG_CACHE_HOME", std::nullopt);
    environment.set("HOME", QStringLiteral("relative-home"));
    environment.set("XDG_DATA_HOME", path("xdg-data"));
    environment.set("TMPDIR", path("tmp"));
    ASSERT_TRUE(QDir().mkpath(path("tmp")));
    // Has to follow the changes to the environment, since the folders are to be chosen from them.
    waitFor(storage().preInit());
    const QString cache = storage().cacheDir();
    ASSERT_TRUE(cache.startsWith(path("tmp/"))) << cache.toStdString();
    auto entered = std::make_shared<QSemaphore>();
    auto letGo = std::make_shared<QSemaphore>();
    startBridge([entered, letGo](ProcessWork &work) {
        work.registerExecutor(std::make_shared<ForwardingExecutor>(
            QStringLiteral("Stuck"), [entered, letGo](QString, TaskValue) -> QCoro::Task<TaskValue> {
                entered->release();
                // Blocks the whole worker thread and not just the coroutine, so the loop cannot
                // react to stop().
                letGo->acquire();
                co_return TaskValue(true);
            }));
    });
    auto pending = process->executeTask(QStringLiteral("Stuck"), QStringLiteral("wait"));
    // Looks at the count without taking it. Stopping earlier could catch the worker before it has
    // entered the job.
    ASSERT_TRUE(waitUntil([&entered] { return entered->available() > 0; }));
    // The bridge gives the stuck worker up; the test ends it once the folder is seen.
    std::unique_ptr<QThread> worker(process->workerThread());
    process->setStopWait(std::chrono::milliseconds(1));
    process->stop();
    EXPECT_FALSE(process->hasWorkerEnded());
    EXPECT_TRUE(
        logText().contains(QStringLiteral("this run's cache folder ") + cache + QStringLiteral(" is kept")));
    storage() = LocalFileStorage(); // as at the process's exit
    EXPECT_TRUE(QFileInfo(cache).isDir()) << "removed while the worker may still write into it";

    // Only now, with the folder checked, may the worker go on. The thread has to be finished
    // before the folder is removed, or it could still be using it.
    letGo->release();
    worker->wait();
    EXPECT_THROW(waitFor(std::move(pending)), AppException);
    QDir(cache).removeRecursively();
}

TEST_F(ProcessBridgeTest, ExecutorsAreFoundByTheirKind)
{
    startBridge(addProbe);
    const QString found = onWorker<QString>([]() -> QCoro::Task<QString> {
        co_return ProcessWork::current()->getExecutor<ProbeExecutor>().name();
    });
    EXPECT_EQ(found, QStringLiteral("Probe"));
    const QString missing = failureOnWorker<QString>([]() -> QCoro::Task<QString> {
        co_return ProcessWork::current()->getExecutor<AbsentExecutor>().name();
    });
    // The message names the C++ type that was asked for, not the executor's own name "Absent".
    EXPECT_EQ(missing, QStringLiteral("执行器AbsentExecutor未找到"));
}

TEST_F(ProcessBridgeTest, ASecondProcessUiIsRefused)
{
    startBridge();
    // The fixture's bridge is still alive here, and the constructor itself refuses the second one.
    EXPECT_THROW(ProcessUi(WorkConfig::setup()), AppException);
}

TEST(PendingTasksTest, AWaiterThatGoesAwayForgetsItsTask)
{
    PendingTasks pending;
    // Works on the table alone, without a bridge. The inner scope stands for a coroutine that is
    // destroyed while it waits: the awaiter's end takes the id out again, and a later answer is
    // turned away with false. The id is not handed out a second time, so a late answer cannot hit
    // a newer task.
    const qint64 id = pending.nextId();
    {
        PendingTasks::Awaiter awaiter(pending, id);
        EXPECT_TRUE(pending.contains(id));
    }
    // The answer of a task nobody waits for any more finds nothing.
    TaskResult late;
    late.id = id;
    EXPECT_FALSE(pending.settle(late));
    EXPECT_EQ(pending.size(), 0);
    EXPECT_NE(pending.nextId(), id);
}
