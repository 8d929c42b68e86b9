/*
 * Gathers the worker's start-up values into one record, read afresh each time the call runs.
 */
#include "module/processor/handler/tool_handler.h"

#include "module/processor/calls/tool_calls.h"
#include "tool/device/devices.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"

ToolHandler::ToolHandler(std::function<bool()> debug, const LocalFileStorage &files, const Devices &devices,
    LocalValueStorage &store)
    : Handler(QStringLiteral("Tool"))
{
    // The files, devices and store are captured by reference and must outlive the handler, whereas
    // the debug function is owned by the lambda.
    on<ToolCalls::OnWorkReady>([debug = std::move(debug), &files, &devices, &store] {
        WorkReadyValues values;
        // An empty function counts as debug off.
        values.debug = debug ? debug() : false;
        values.dataDir = files.dataDir();
        values.cacheDir = files.cacheDir();
        values.documentDir = files.documentDir();
        values.devices = devices.toJson();
        values.uid = store.optInt(setting_keys::masterUid(), 0);
        return values;
    });
}
