#pragma once

#include "module/processor/calls/master_calls.h"
#include "module/processor/executor.h"

#include <functional>

// "MasterExecutor" (MasterCalls): the worker side of the account switches. Reopens the worker's
// element-name index for the new account and resets the sync client to it. Runs on the worker thread.
class MasterExecutor : public Executor
{
public:
    static constexpr const char *executorName = MasterCalls::service.value;

    // resetSync: point the sync client at a user; shutdownSync: stop the running sync. While
    // `switchable` says no (the worker is not ready yet), sign-in and sign-out do nothing: the
    // worker's preparation reads the uid the UI thread holds by then. Empty: always switchable.
    MasterExecutor(std::function<void(qint64)> resetSync, std::function<void()> shutdownSync,
        std::function<bool()> switchable = {});

private:
    void onAccountLogin(qint64 uid, bool guestDataKept);
    void onAccountLogout();
    bool switchable() const { return !_switchable || _switchable(); }

    std::function<void(qint64)> _resetSync;
    std::function<void()> _shutdownSync;
    std::function<bool()> _switchable;
};
