#pragma once

#include "module/processor/process_work.h"

#include <functional>

// The program's worker: the executors it offers and how it gets ready.
class WorkConfig
{
public:
    // What the account switches do to the sync engine on the worker (the worker's sync root when
    // empty).
    struct SyncHooks
    {
        std::function<void(qint64 uid)> reset;
        std::function<void()> shutdown;
    };

    // Registers "sync", "ImExportAction" and "MasterExecutor"; the preparation asks "Tool"/"onWorkReady" for
    // the program's values, keeps them, opens the worker's element-name index of the uid and sets the sync
    // root up for the uid; the end drops the root and closes the index.
    static ProcessWork::Setup setup(SyncHooks hooks = {});

    static void registerExecutors(ProcessWork &work, const SyncHooks &hooks);
    static QCoro::Task<> onWorkReady(ProcessWork &work);
};
