#pragma once

#include "module/processor/calls/sync_calls.h"
#include "module/processor/executor.h"

class WriterSync;

// "sync" (SyncCalls): the sync engine's only door for the UI thread. Each function runs the engine
// operation of the same name and answers its result once its work has ended; the engine's failures
// travel back unchanged (plain texts as texts, sync errors with their codes).
class SyncExecutor : public Executor
{
public:
    static constexpr const char *executorName = SyncCalls::service.value;

    // Runs on the given root (the worker's own when none).
    explicit SyncExecutor(WriterSync *root = nullptr);

private:
    WriterSync &root() const;

    WriterSync *_root;
};
