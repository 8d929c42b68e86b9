#include "module/processor/handler/tool_handler.h"

#include "tool/device/devices.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "util/message_text.h"

ToolHandler::ToolHandler(std::function<bool()> debug, const LocalFileStorage &files, const Devices &devices,
    LocalValueStorage &store)
    : _debug(std::move(debug))
    , _files(files)
    , _devices(devices)
    , _store(store)
{ }

QCoro::Task<TaskValue> ToolHandler::execute(QString function, TaskValue params)
{
    if (function == QLatin1String("onWorkReady")) {
        const std::optional<QString> &documents = _files.documentDir();
        TaskValue answer = TaskValue::array();
        answer.push_back(_debug ? _debug() : false);
        answer.push_back(message_text::from(_files.dataDir()));
        answer.push_back(message_text::from(_files.cacheDir()));
        answer.push_back(documents ? message_text::from(*documents) : TaskValue(nullptr));
        answer.push_back(_devices.toJson());
        answer.push_back(_store.optInt(setting_keys::masterUid(), 0));
        co_return answer;
    }
    noSuchFunction(function);
}
