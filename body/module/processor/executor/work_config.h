#pragma once

#include "module/processor/process_work.h"
#include "util/hook_bag.h"

#include <memory>

class DocSyncClient;
class SyncCloudHandler;

// The program's worker: the executors it offers and how it gets ready.
class WorkConfig
{
public:
    // What the account switches do to the sync engine on the worker, and its cloud driver.
    struct SyncHooks : HookBag
    {
        SyncHooks()
            : HookBag("WorkConfig::SyncHooks")
        { }

        // Empty: the worker's sync root follows the account.
        Optional<void(qint64 uid)> reset {this, "reset", &resetRoot};
        // Empty: the worker's sync root shuts down.
        Optional<void()> shutdown {this, "shutdown", &shutdownRoot};
        // The cloud driver of the worker's engine. With a driver the engine checks out when it
        // starts for an account: at the worker's start and at sign-in. Empty: none, the engine keeps
        // its recording one.
        Optional<std::shared_ptr<SyncCloudHandler>(DocSyncClient &engine)> cloud {
            this, "cloud", [](DocSyncClient &) { return std::shared_ptr<SyncCloudHandler>(); }};

        static void resetRoot(qint64 uid);
        static void shutdownRoot();
    };

    // Registers "sync", "ImExportAction" and "MasterExecutor"; the preparation asks "Tool"/"onWorkReady" for
    // the program's values, keeps them, opens the worker's element-name index of the uid and sets the sync
    // root up for the uid; the end drops the root and closes the index.
    static ProcessWork::Setup setup(SyncHooks hooks = {});

    static void registerExecutors(ProcessWork &work, const SyncHooks &hooks);
    static QCoro::Task<> onWorkReady(ProcessWork &work);

    // The program's hooks: the cloud driver that runs sessions over the UI thread's services.
    static SyncHooks programHooks();
};
