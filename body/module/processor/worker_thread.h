#pragma once

#include "module/processor/process_work.h"

#include <QThread>

#include <atomic>

// The worker thread: its entry makes the worker's end of the bridge (which sends its port to the UI
// thread first) and runs the thread's event loop until the loop is told to end; a failure that
// escapes to the loop is reported and the loop runs on. The code the loop ended with stays readable
// afterwards (0 for a requested stop).
class WorkerThread : public QThread
{
public:
    WorkerThread(SendPort uiPort, ProcessWork::Setup setup, QObject *parent = nullptr);

    int exitCode() const { return _exitCode.load(); }

protected:
    void run() override;

private:
    SendPort _uiPort;
    ProcessWork::Setup _setup;
    std::atomic<int> _exitCode {0};
};
