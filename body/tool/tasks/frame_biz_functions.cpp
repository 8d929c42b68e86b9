#include "tool/tasks/frame_biz_functions.h"

#include "tool/device/app_network.h"
#include "tool/log/common_log.h"
#include "tool/log/log_masker.h"
#include "tool/tasks/task_params.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/message_text.h"

using Json = nlohmann::ordered_json;

namespace {

QString textOf(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    if (message_text::isText(value))
        return message_text::toQString(value);
    // Structured values are logged (and failure toasts are too): their secrets are masked first.
    return QString::fromStdString(
        LogMasker::masked(value).dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json &bizParam(const Json &params, size_t index, const QString &function)
{
    if (!params.is_array() || params.size() <= index)
        throw MissingTaskParameter(qsizetype(index));
    return params[index];
}

} // namespace

FrameBizFunctions::FrameBizFunctions(AppNetwork &network)
    : _network(network)
{ }

bool FrameBizFunctions::handles(const QString &function)
{
    static const QStringList names {
        QStringLiteral("log"),
        QStringLiteral("Toasts.showInfo"),
        QStringLiteral("Toasts.showFail"),
        QStringLiteral("network.isConnected"),
        QStringLiteral("network.isDisconnected"),
    };
    return names.contains(function);
}

QCoro::Task<Json> FrameBizFunctions::execute(QString function, Json params)
{
    if (function == QLatin1String("log")) {
        const Json &level = bizParam(params, 0, function);
        if (!message_text::isText(level))
            throw AppException(QStringLiteral("缺少Log类型"));
        CommonLog::writeForwarded(message_text::toQString(level), textOf(bizParam(params, 1, function)));
        co_return Json();
    }
    if (function == QLatin1String("Toasts.showInfo")) {
        Toasts::showInfo(textOf(bizParam(params, 0, function)));
        co_return Json();
    }
    if (function == QLatin1String("Toasts.showFail")) {
        Toasts::showFail(textOf(bizParam(params, 0, function)));
        co_return Json();
    }
    if (function == QLatin1String("network.isConnected")) {
        const bool connected = co_await _network.isConnected();
        co_return connected;
    }
    if (function == QLatin1String("network.isDisconnected")) {
        const bool disconnected = co_await _network.isDisconnected();
        co_return disconnected;
    }
    throw AppException(QStringLiteral("Biz处理器未找到") + function + QStringLiteral("方法"));
}
