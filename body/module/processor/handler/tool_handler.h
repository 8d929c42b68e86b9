#pragma once

#include "module/processor/handler.h"

#include <functional>

class Devices;
class LocalFileStorage;
class LocalValueStorage;

// "Tool" (ToolCalls): the values the worker needs to get ready ("onWorkReady"): the debug flag, the
// three folders, the device record and the setting "MasterUid" (default 0).
class ToolHandler : public Handler
{
public:
    ToolHandler(std::function<bool()> debug, const LocalFileStorage &files, const Devices &devices,
        LocalValueStorage &store);
};
