#pragma once

#include "module/processor/handler/biz_handler.h"
#include "module/processor/handler/pusher_handler.h"

class AppNetwork;
class Devices;
class LocalFileStorage;
class LocalValueStorage;
class ProcessUi;

// What the UI handlers work with; the program fills every one where it is assembled. The sync
// service and the push connection: see BizHandler::Services and PusherHandler::Services.
struct UiHandlerServices : HookBag
{
    UiHandlerServices()
        : HookBag("UiHandlerServices")
    {
        nest(pusher);
    }

    Required<LocalValueStorage *> store {this, "store"};
    Required<LocalFileStorage *> files {this, "files"};
    Required<Devices *> devices {this, "devices"};
    Required<AppNetwork *> network {this, "network"};
    Required<bool()> debug {this, "debug"};
    Required<QCoro::Task<TaskValue>(QString call, TaskValue param)> syncApi {this, "syncApi"};
    Required<bool()> isSyncConnected {this, "isSyncConnected"};
    PusherHandler::Services pusher;
};

// Registers the UI handlers, in this order: "Biz", "Tool", "Pusher", "kv", "Master", "Devices",
// "WriterDocumentBasicDao", "WriterDocumentTypeDao"; and the receiver of the engine's "status:"
// notices, which hands them to the table handler's handleDocStatus.
void uiConfig(ProcessUi &process, const UiHandlerServices &services);
