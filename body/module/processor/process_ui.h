#pragma once

#include "module/processor/handler.h"
#include "module/processor/message_port.h"
#include "module/processor/process_endpoint.h"
#include "module/processor/process_work.h"
#include "tool/app/completer.h"
#include "tool/tasks/task_call.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class WorkerThread;

// The UI thread's end of the bridge, one per program. It starts the worker thread, offers the UI
// handlers to the worker, sends tasks to the worker's executors, runs the UI callbacks of the
// worker's events, and drives the handshake: start() waits for the worker's port, run() registers
// the handlers and sends 10 until 20 comes back, startup() sends 11 until 21 comes back. Each of the
// three waits is bounded by the watchdog (10 s); a worker that does not answer in time, cannot get
// ready or ends during the handshake fails the start-up with StartupFatalError.
class ProcessUi : public QObject
{
public:
    using UiConfig = std::function<void(ProcessUi &)>;
    using EventCallback = std::function<void(const TaskValue &params)>;

    static constexpr std::chrono::milliseconds defaultWatchdog {10000};
    static constexpr std::chrono::milliseconds defaultStopWait {5000};

    // `workSetup` is handed to the worker thread, which runs it there. Making a second one while
    // one exists is an error.
    explicit ProcessUi(ProcessWork::Setup workSetup, QObject *parent = nullptr);
    ~ProcessUi() override;

    void setWatchdog(std::chrono::milliseconds bound) { _watchdog = bound; }
    // How long stop() waits for the worker's loop to finish.
    void setStopWait(std::chrono::milliseconds bound) { _stopWait = bound; }

    // Starts the worker thread; completes when its port has arrived.
    QCoro::Task<> start();
    // Registers the UI handlers, sends 10 and completes when 20 has come back.
    QCoro::Task<> run(UiConfig config);
    // Sends 11 and completes when 21 has come back and `onStarted` has run.
    QCoro::Task<> startup(std::function<void()> onStarted = {});

    // Sends a task to the worker; completes with its result or fails with its error. Fails at once
    // before the worker's port has arrived and after the worker has ended.
    QCoro::Task<TaskValue> executeTask(QString name, QString function, TaskValue params = TaskValue::array());
    // The declared call C with its arguments (exactly the call's `Args`); completes with its
    // decoded result, or fails as executeTask does.
    template<TaskCall C, typename... A>
    requires std::is_constructible_v<typename C::Args, A &&...> &&(
        sizeof...(A) == std::tuple_size_v<typename C::Args>)QCoro::Task<typename C::Result> call(A &&...args)
    {
        TaskValue params = task_call::encodeArgs<C>(typename C::Args(std::forward<A>(args)...));
        return awaitCall<typename C::Result>(
            task_call::serviceOf<C>(), task_call::functionOf<C>(), std::move(params));
    }

    void registerHandler(std::shared_ptr<Handler> handler);
    // Registers the callback of a key, or replaces it in place.
    void registerEvent(const QString &key, EventCallback callback);
    // Removes the key's callback; an unknown key does nothing.
    void unregisterEvent(const QString &key);

    // Ends the worker: the tasks still waiting for it fail, its loop is told to end and awaited
    // (a bounded wait). A worker stuck in a job past the bound is left running to the process's end,
    // and the run's own cache folder, which it may still write into, is kept then. Run once, at the
    // end of the program; the bridge cannot start again.
    void stop();

    // The worker answered 21 (and was not given up before).
    bool isStarted() const { return _started.peek().has_value() && !_started.peek()->has_value(); }
    bool hasWorkerEnded() const { return _ended; }
    // The worker thread, for code that has to run something on it (null before start()).
    QThread *workerThread() const;
    const ProcessEndpoint &endpoint() const { return _endpoint; }

private:
    template<typename R> QCoro::Task<R> awaitCall(QString service, QString function, TaskValue params)
    {
        auto pending = executeTask(std::move(service), std::move(function), std::move(params));
        TaskValue answer = co_await std::move(pending);
        co_return task_call::decodeResult<R>(std::move(answer));
    }

    using Step = Completer<std::optional<QString>>;

    void dispatch(ProcessMessage &&message);
    void handshake(int step);
    void runEvent(const Event &event);
    void onWorkerFinished();
    QCoro::Task<> awaitStep(Step step, QString what);
    void failSteps(const QString &message);

    ProcessWork::Setup _workSetup;
    MessagePort _port;
    ProcessEndpoint _endpoint;
    std::unique_ptr<WorkerThread> _thread;
    QList<std::pair<QString, EventCallback>> _events;
    Step _portArrived;
    Step _ready;
    Step _started;
    std::function<void()> _onStarted;
    std::chrono::milliseconds _watchdog = defaultWatchdog;
    std::chrono::milliseconds _stopWait = defaultStopWait;
    bool _stopping = false;
    bool _ended = false;
};
