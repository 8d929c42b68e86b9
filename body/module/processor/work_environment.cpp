#include "module/processor/work_environment.h"

#include "tool/tasks/task_params.h"
#include "util/app_exception.h"

void WorkEnvironment::assign(const nlohmann::ordered_json &answer)
{
    if (_ready)
        throw AppException(QStringLiteral("工作线程的环境已设置"));
    const TaskParams values(QStringLiteral("Tool"), QStringLiteral("onWorkReady"), answer);
    const bool debug = values.boolean(0);
    const QString dataDir = values.text(1);
    const QString cacheDir = values.text(2);
    const std::optional<QString> documentDir = values.optionalText(3);
    const nlohmann::ordered_json &devices = values.at(4);
    if (!devices.is_object())
        values.wrongType(4, "设备信息");
    const qint64 uid = values.integer(5);
    _storage.setFolders(dataDir, cacheDir, documentDir);
    _debug = debug;
    _devices = devices;
    _uid = uid;
    _ready = true;
}

QString WorkEnvironment::deviceId() const
{
    const auto found = _devices.find("deviceId");
    if (found == _devices.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}
