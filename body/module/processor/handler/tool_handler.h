#pragma once

#include "module/processor/handler.h"

#include <functional>

class Devices;
class LocalFileStorage;
class LocalValueStorage;

// "Tool": the values the worker needs to get ready ("onWorkReady"): [debug flag, data folder, cache
// folder, document folder or null, the device record, the setting "MasterUid" (default 0)].
class ToolHandler : public Handler
{
public:
    ToolHandler(std::function<bool()> debug, const LocalFileStorage &files, const Devices &devices,
        LocalValueStorage &store);

    QString name() const override { return QStringLiteral("Tool"); }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;

private:
    std::function<bool()> _debug;
    const LocalFileStorage &_files;
    const Devices &_devices;
    LocalValueStorage &_store;
};
