#include "module/processor/worker_thread.h"

#include "module/processor/task_error.h"

WorkerThread::WorkerThread(SendPort uiPort, ProcessWork::Setup setup, QObject *parent)
    : QThread(parent)
    , _uiPort(std::move(uiPort))
    , _setup(std::move(setup))
{
    setObjectName(QStringLiteral("corvane-worker"));
}

void WorkerThread::run()
{
    int code = 0;
    try {
        ProcessWork work(_uiPort, _setup);
        // A failure that a callback of the loop lets out (a timer's, a queued call's) is told to the
        // UI thread's log and the loop goes on: one faulty job does not end the worker.
        for (;;) {
            try {
                code = exec();
                break;
            } catch (...) {
                work.reportUncaught(TaskError::capture(std::current_exception()).toString());
            }
        }
        // Tasks still waiting for the UI thread fail now, while the worker's objects exist.
        work.close();
        _setup.finish();
    } catch (...) {
        _uiPort.send(WorkerUncaught {TaskError::capture(std::current_exception()).toString(), {}});
        code = -1;
    }
    _exitCode.store(code);
}
