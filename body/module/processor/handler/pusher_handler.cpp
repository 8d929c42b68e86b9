/*
 * Backs the two push calls with hooks copied at construction, and decides what each answers when
 * its hook is empty.
 */
#include "module/processor/handler/pusher_handler.h"

#include "module/processor/ui_calls/pusher_calls.h"
#include "util/app_exception.h"

PusherHandler::PusherHandler(Services services)
    : Handler(QStringLiteral("Pusher"))
    , _services(std::move(services))
{
    auto send = _services.sendSyncData.function();
    on<PusherCalls::SendSyncData>([send](bool toServer, qint64 messageId, QByteArray bytes, qint64 uid) {
        // A message that cannot be sent must fail visibly, while the device count below has -1 to
        // answer with.
        if (!send)
            throw AppException(QStringLiteral("推送服务离线"));
        return send(toServer, messageId, std::move(bytes), uid);
    });
    auto count = _services.onlineDeviceCount.function();
    on<PusherCalls::OnlineDeviceCount>([count] { return count ? count() : qint64(-1); });
}
