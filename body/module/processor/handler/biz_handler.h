#pragma once

#include "module/processor/handler.h"
#include "util/hook_bag.h"

class AppNetwork;
class LocalValueStorage;

// "Biz": what the worker needs of the UI thread's stores and services (BizCalls and the frame's
// FrameBizCalls): reads of the book tables of the current writer database for export and import,
// the author's name, the sync service's REST calls, the network and push-connection state, toasts
// and the worker's log lines.
class BizHandler : public Handler
{
public:
    // Taken from the UI handlers' services (UiHandlerServices). A worker without a sync service (a
    // test's) fails its sync calls with "同步服务不可用" and counts the push connection as down.
    struct Services : HookBag
    {
        Services()
            : HookBag("BizHandler::Services")
        { }

        Required<AppNetwork *> network {this, "network"};
        Required<LocalValueStorage *> store {this, "store"};
        // The sync service call named after "SyncApi." ("token", "checkout", "running", "commit",
        // "discard") with its parameter object.
        Required<QCoro::Task<TaskValue>(QString call, TaskValue param)> syncApi {this, "syncApi"};
        // The last push-connection state the sync manager was given; false until one was.
        Required<bool()> isSyncConnected {this, "isSyncConnected"};
    };

    explicit BizHandler(Services services);

private:
    Services _services;
};
