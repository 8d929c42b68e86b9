#include "module/account/executor/master_executor.h"

#include "data/database/index/element_name_index.h"
#include "util/app_exception.h"

MasterExecutor::MasterExecutor(std::function<void(qint64)> resetSync, std::function<void()> shutdownSync)
    : _resetSync(std::move(resetSync))
    , _shutdownSync(std::move(shutdownSync))
{ }

nlohmann::ordered_json MasterExecutor::execute(const QString &function, const nlohmann::ordered_json &params)
{
    if (function == QLatin1String("onAccountLogin")) {
        if (!params.is_array() || params.empty() || !params.at(0).is_number_integer())
            throw AppException(QStringLiteral("登录参数错误"));
        const qint64 uid = params.at(0).get<qint64>();
        const bool kept = params.size() > 1 && params.at(1).is_boolean() && params.at(1).get<bool>();
        ElementNameIndex::masterSwitch(uid, kept);
        _resetSync(uid);
        return nullptr;
    }
    if (function == QLatin1String("onAccountLogout")) {
        ElementNameIndex::masterSwitch(0, false);
        _resetSync(0);
        return nullptr;
    }
    if (function == QLatin1String("onTokenInvalid")) {
        _shutdownSync();
        return nullptr;
    }
    throw AppException(
        QLatin1String(executorName) + QStringLiteral("执行器未找到") + function + QStringLiteral("方法"));
}
