#pragma once

#include "module/processor/process_ui.h"
#include "module/processor/process_work.h"

#include <QCoroTask>

#include <functional>

// The entry of the start-up code to the bridge: the process-wide `processUi` on the UI thread, and
// the running worker's `processWork` on the worker thread.
class Processor
{
public:
    // Makes processUi and starts the worker with `workSetup`; completes when the worker's port has
    // arrived. Tasks and handshake steps are sent only after it.
    static QCoro::Task<> buildProcessUi(ProcessWork::Setup workSetup);
    // processUi.run: registers the UI handlers and completes when the worker has answered 20.
    static QCoro::Task<> init(ProcessUi::UiConfig config);
    // processUi.startup: completes when the worker is ready (21) and `onStarted` has run.
    static QCoro::Task<> launch(std::function<void()> onStarted = {});
    // Ends the worker and forgets processUi (the end of the program).
    static void shutdown();

    static bool hasUi();
    // processUi; fails with "工作线程尚未启动" before buildProcessUi.
    static ProcessUi &ui();
    // The worker's end on this thread; fails on any other thread.
    static ProcessWork &work();
};
