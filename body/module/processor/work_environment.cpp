/*
 * Takes the worker's start values one time: assign copies them in and marks the environment ready,
 * and deviceId later reads its text out of the copied device record.
 */
#include "module/processor/work_environment.h"

#include "util/app_exception.h"

void WorkEnvironment::assign(const WorkReadyValues &values)
{
    if (_ready)
        throw AppException(QStringLiteral("工作线程的环境已设置"));
    _storage.setFolders(values.dataDir, values.cacheDir, values.documentDir);
    _debug = values.debug;
    _devices = values.devices;
    _uid = values.uid;
    _ready = true;
}

QString WorkEnvironment::deviceId() const
{
    // A missing entry and one that is not a string both give an empty QString, so get below cannot
    // fail on the type.
    const auto found = _devices.find("deviceId");
    if (found == _devices.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}
