#pragma once

#include "module/processor/handler/biz_handler.h"
#include "module/processor/handler/pusher_handler.h"

#include <functional>

class AppNetwork;
class Devices;
class LocalFileStorage;
class LocalValueStorage;
class ProcessUi;

// What the UI handlers work with.
struct UiHandlerServices
{
    LocalValueStorage *store = nullptr;
    LocalFileStorage *files = nullptr;
    Devices *devices = nullptr;
    AppNetwork *network = nullptr;
    std::function<bool()> debug;
    std::function<QCoro::Task<TaskValue>(QString call, TaskValue param)> syncApi;
    std::function<bool()> isSyncConnected;
    PusherHandler::Services pusher;
};

// Registers the UI handlers, in this order: "Biz", "Tool", "Pusher", "kv", "Master", "Devices",
// "WriterDocumentBasicDao", "WriterDocumentTypeDao"; and the receiver of the engine's "status:"
// notices, which hands them to the table handler's handleDocStatus.
void uiConfig(ProcessUi &process, const UiHandlerServices &services);
