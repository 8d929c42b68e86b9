#pragma once

#include "module/processor/process_work.h"

#include <functional>

// The program's worker: the executors it offers and how it gets ready.
class WorkConfig
{
public:
    // What the account switches do to the sync engine on the worker.
    struct SyncHooks
    {
        std::function<void(qint64 uid)> reset;
        std::function<void()> shutdown;
    };

    // Registers "MasterExecutor"; the preparation asks "Tool"/"onWorkReady" for the program's
    // values, keeps them and opens the worker's element-name index of the uid; the end closes it.
    static ProcessWork::Setup setup(SyncHooks hooks = {});

    static void registerExecutors(ProcessWork &work, const SyncHooks &hooks);
    static QCoro::Task<> onWorkReady(ProcessWork &work);
};
