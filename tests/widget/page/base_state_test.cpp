/*
 * Checks how a screen state creates, registers, readies and disposes its view model. TestState
 * hands a factory's view model to start, which registers it under its exact type and sets up its
 * models; the ready step follows later from the event loop, so tests spin before looking for it.
 * Disposal takes the registration away. The error-wrapping calls of the view model are run to
 * their end with waitFor while ToastCounter listens to the shared toast signal.
 */
#include "page/view_model_registry.h"
#include "testkit/wait.h"
#include "tool/toast/toasts.h"
#include "widget/page/base_state.h"

#include <QCoroTimer>
#include <QPointer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

class WriterModel : public BaseModel
{
    Q_OBJECT
};
class ExportModel : public BaseModel
{
    Q_OBJECT
};
class OtherModel : public BaseModel
{
    Q_OBJECT
};

// Yields two models of different types, the main one first as the template argument demands;
// readyCount tells how often ready ran.
class TwoModelVm : public ModelViewModel<WriterModel>
{
    Q_OBJECT
public:
    using ModelViewModel::ModelViewModel;
    QList<BaseModel *> createModels() override { return {new WriterModel, new ExportModel}; }
    void ready() override { ++readyCount; }
    int readyCount = 0;
};

class WrongFirstVm : public ModelViewModel<WriterModel>
{
    Q_OBJECT
public:
    QList<BaseModel *> createModels() override { return {new ExportModel}; }
};

class NetworkVm : public SimpleViewModel
{
    Q_OBJECT
public:
    using SimpleViewModel::SimpleViewModel;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

template<typename VM> class TestState : public StateOf<VM>
{
public:
    explicit TestState(std::function<VM *()> make = [] { return new VM; })
        : _make(std::move(make))
    { }

protected:
    // A null factory becomes an empty std::function, for which this answers no view model; calling
    // it unguarded would throw.
    BaseViewModel *createVM() override { return _make ? _make() : nullptr; }

private:
    std::function<VM *()> _make;
};

// Counts failure toasts.
class ToastCounter
{
public:
    ToastCounter()
    {
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &_context,
            [this](const QString &text, Toasts::Kind kind, int) {
                if (kind == Toasts::Fail)
                    fails << text;
            });
    }
    QStringList fails;

private:
    // Context of the connection; declared after fails and so destroyed first, which cuts the
    // connection before the list goes.
    QObject _context;
};

// Runs the event loop for a few milliseconds so that queued work, such as the ready step, gets its
// turn.
void spin(int ms = 5)
{
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(ms)));
}

TEST(BaseStateTest, RegistersByExactTypeUntilDisposed)
{
    {
        TestState<TwoModelVm> state;
        state.start();
        ASSERT_EQ(findVMOpt<TwoModelVm>(), state.vm());
        EXPECT_EQ(findVM<TwoModelVm>(), state.vm());
        EXPECT_EQ(findVMOpt<SimpleViewModel>(), nullptr);
        // The models: main first, lookup by type.
        EXPECT_NE(state.vm()->model(), nullptr);
        EXPECT_EQ(state.vm()->models<ExportModel>(), state.vm()->allModels().at(1));
        try {
            state.vm()->models<OtherModel>();
            FAIL() << "expected an error";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("OtherModel is uninitialized"));
        }
        spin();
        EXPECT_EQ(state.vm()->readyCount, 1);
        EXPECT_EQ(state.vm()->models<WriterModel>()->vm(), state.vm());
    }
    EXPECT_EQ(findVMOpt<TwoModelVm>(), nullptr);
    try {
        findVM<TwoModelVm>();
        FAIL() << "expected an error";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("未找到 \"TwoModelVm\""));
    }
}

TEST(BaseStateTest, NoViewModelRegistersNothingAndReportsNull)
{
    TestState<TwoModelVm> state(nullptr);
    state.start();
    EXPECT_EQ(findVMOpt<TwoModelVm>(), nullptr);
    try {
        state.vm();
        FAIL() << "expected an error";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("TwoModelVm is null"));
    }
    state.disposeState();
}

TEST(BaseStateTest, MainModelMustComeFirstAndBindingIsOnce)
{
    TestState<WrongFirstVm> state;
    try {
        state.start();
        FAIL() << "expected an error";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("主model必须是WriterModel类型"));
    }
    // The host is never started, so the first bindState is the view model's only binding and the
    // second must throw.
    SimpleViewModel vm;
    TestState<SimpleViewModel> host(nullptr);
    vm.bindState(&host);
    EXPECT_THROW(vm.bindState(&host), AppException);
}

TEST(BaseStateTest, ReadyNeverRunsAfterRemovalBeforeTheFirstFrame)
{
    auto *state = new TestState<TwoModelVm>;
    state->start();
    auto *vm = state->vm();
    // Stays at -1 unless readyDone fires. Starting at 0 would not do, since a signal sent before
    // ready ran would also store 0.
    int ready = -1;
    QObject::connect(state, &BaseState::readyDone, [&] { ready = vm->readyCount; });
    delete state;
    spin();
    EXPECT_EQ(ready, -1);
}

TEST(BaseStateTest, ReopenedScreenKeepsItsRegistration)
{
    // Both states register a TwoModelVm. Closing the first must remove only its own entry, or the
    // lookup would lose the second.
    auto *first = new TestState<TwoModelVm>;
    first->start();
    TestState<TwoModelVm> second;
    second.start();
    delete first; // the older screen closes after the new one started
    EXPECT_EQ(findVMOpt<TwoModelVm>(), second.vm());
}

TEST(BaseStateTest, NetworkRefreshOnlyWithListenNetworkAndUntilDispose)
{
    std::function<void()> notify;
    QPointer<QObject> context;
    BaseViewModel::setNetworkSubscriber([&](QObject *ctx, std::function<void()> onConnected) {
        context = ctx;
        // Guarded by a QPointer, so a notice arriving after the context object is destroyed calls
        // nothing.
        notify = [ctx = QPointer<QObject>(ctx), onConnected] {
            if (ctx)
                onConnected();
        };
    });
    TestState<NetworkVm> quiet([] { return new NetworkVm(false); });
    quiet.start();
    // A NetworkVm made with false does not subscribe, so notify is still empty.
    EXPECT_FALSE(notify);

    TestState<NetworkVm> listening([] { return new NetworkVm(true); });
    listening.start();
    ASSERT_TRUE(notify);
    notify();
    notify();
    auto *vm = listening.vm();
    EXPECT_EQ(vm->refreshes, 2);
    listening.disposeState();
    EXPECT_TRUE(context.isNull());
    // The subscriber is shared and captures locals of this test by reference, so it is replaced
    // with an empty one before they go.
    BaseViewModel::setNetworkSubscriber({});
}

QCoro::Task<int> failLater()
{
    // The sleep makes the failure arrive on a later turn of the event loop, after the caller has
    // its task back.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw AppException(QStringLiteral("网络不可用"));
}

TEST(BaseStateTest, WaitingShowsOneFailureToastAndReportsFalse)
{
    ToastCounter toasts;
    TestState<SimpleViewModel> state;
    state.start();
    auto *vm = state.vm();
    EXPECT_FALSE(waitFor(vm->waiting([] { return failLater(); })));
    EXPECT_EQ(toasts.fails, (QStringList {"网络不可用"}));

    EXPECT_EQ(waitFor(vm->waitingData([] { return 7; })), std::optional<int>(7));
    EXPECT_EQ(waitFor(vm->waitingData([] { return failLater(); })), std::nullopt);
    EXPECT_EQ(toasts.fails.size(), 2);

    // This variant both shows the toast and passes the error on to the caller.
    EXPECT_THROW(waitFor(vm->waitingWithError([] { return failLater(); })), AppException);
    EXPECT_EQ(toasts.fails.size(), 3);
    EXPECT_EQ(waitFor(vm->waitingDataWithError([] { return 5; })), 5);

    waitFor(vm->catchError([] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(toasts.fails.last(), QStringLiteral("disk full"));
    EXPECT_EQ(waitFor(vm->catchErrorData([] { return failLater(); })), std::nullopt);
    // One toast each from waiting, waitingData, waitingWithError, catchError and catchErrorData;
    // the two successful calls added none.
    EXPECT_EQ(toasts.fails.size(), 5);
}

// Awaits a task and drops its result, so operations with different result types fit the one
// signature of the cases. The task is taken by value and lives in the coroutine's frame until it
// ends.
template<typename T> QCoro::Task<> settle(QCoro::Task<T> task)
{
    co_await std::move(task);
}

struct ClosedPageCase
{
    const char *name;
    std::function<QCoro::Task<>(BaseViewModel *)> start;
};

// The page closes while the operation runs: its view model is gone when the failure arrives, and the
// author still learns of it once.
TEST(BaseStateTest, FailureAfterThePageClosedIsShownOnce)
{
    const std::vector<ClosedPageCase> cases {
        {"catchError", [](BaseViewModel *vm) { return vm->catchError([] { return failLater(); }); }},
        {"catchErrorData",
            [](BaseViewModel *vm) { return settle(vm->catchErrorData([] { return failLater(); })); }},
        {"waiting", [](BaseViewModel *vm) { return settle(vm->waiting([] { return failLater(); })); }},
        {"waitingData",
            [](BaseViewModel *vm) { return settle(vm->waitingData([] { return failLater(); })); }},
    };
    for (const ClosedPageCase &c : cases) {
        SCOPED_TRACE(c.name);
        ToastCounter toasts;
        auto state = std::make_unique<TestState<SimpleViewModel>>();
        state->start();
        QPointer<BaseViewModel> vm(state->vm());
        // The operation starts here and is suspended in failLater's sleep when the next step
        // destroys the state and its view model.
        QCoro::Task<> running = c.start(vm.data());
        state.reset();
        ASSERT_TRUE(vm.isNull());
        waitFor(std::move(running));
        EXPECT_EQ(toasts.fails, (QStringList {"网络不可用"}));
    }
}

TEST(BaseStateTest, PageDataOnlyForPages)
{
    TestState<SimpleViewModel> state;
    try {
        state.pageData();
        FAIL();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("请在 createVM() 或 initState() 里获取 pageData"));
    }
    // Once started, the same call fails for another reason: this state is not a page.
    state.start();
    try {
        state.pageData();
        FAIL();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("只有 BasePage 才能传递界面参数"));
    }
}

} // namespace

#include "base_state_test.moc"
