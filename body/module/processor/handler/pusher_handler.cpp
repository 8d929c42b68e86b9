#include "module/processor/handler/pusher_handler.h"

#include "tool/tasks/task_params.h"
#include "util/app_exception.h"

PusherHandler::PusherHandler(Services services)
    : _services(std::move(services))
{ }

QCoro::Task<TaskValue> PusherHandler::execute(QString function, TaskValue params)
{
    const TaskParams p(name(), function, params);
    if (function == QLatin1String("sendSyncData")) {
        const bool toServer = p.boolean(0);
        const qint64 messageId = p.integer(1);
        QByteArray bytes = p.bytes(2);
        const qint64 uid = p.integer(3);
        if (!_services.sendSyncData)
            throw AppException(QStringLiteral("推送服务离线"));
        auto sending = _services.sendSyncData(toServer, messageId, std::move(bytes), uid);
        co_await std::move(sending);
        co_return TaskValue();
    }
    if (function == QLatin1String("onlineDeviceCount"))
        co_return _services.onlineDeviceCount ? _services.onlineDeviceCount() : qint64(-1);
    noSuchFunction(function);
}
