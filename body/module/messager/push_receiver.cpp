/*
 * Routes a push received on one account's topics to the handler registered for its message id, and
 * publishes that account's sync messages. The constructor fills the handler table; onReceive then
 * takes the id off the payload, looks it up and passes the remainder on. Sync bodies, subscription
 * results and link changes leave through the Services hooks, and an unset hook drops its event.
 */
#include "module/messager/push_receiver.h"

#include "module/messager/handler/push_account_handlers.h"
#include "module/messager/handler/push_sync_handlers.h"
#include "module/messager/message_framing.h"
#include "module/messager/message_sender.h"
#include "module/notice/notice_center.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/app/app_lifecycle.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

PushHandler::Account PushHandler::Account::standard()
{
    Account account;
    account.notices = []() -> NoticeCenter & { return NoticeCenter::instance(); };
    account.showPrompt = [](const QString &title, const QString &text) {
        // With no lifecycle object the prompt is dropped. Otherwise it runs detached, so the push
        // handler doesn't wait for the user's answer.
        if (AppLifecycle *lifecycle = appLifecycle())
            detachLogged(lifecycle->showPrompt(title, text), QStringLiteral("PushMemberHandler.showPrompt"));
    };
    return account;
}

PushReceiver::Services PushReceiver::Services::standard()
{
    Services services;
    services.checkout
        = [] { detachLogged(syncManager().checkout(false), QStringLiteral("PushReceiver.checkout")); };
    services.connectivity = [](bool connected) { syncManager().connectivity(connected); };
    services.handleSyncData = [](int messageId, QByteArray body) {
        detachLogged(syncManager().handleSyncData(messageId, std::move(body)),
            QStringLiteral("PushReceiver.handleSyncData"));
    };
    services.account = PushHandler::Account::standard();
    return services;
}

// The base is initialised before the members, so the topic filter is built from uid before _uid
// takes it by move: uid "42" subscribes to "p/42/#".
PushReceiver::PushReceiver(QString uid, QString deviceId, Services services)
    : MessageSubscriber(QStringLiteral("p/") + uid + QStringLiteral("/#"))
    , _uid(std::move(uid))
    , _deviceId(std::move(deviceId))
    , _services(std::move(services))
{
    // Must come before the handlers are made: they are given _services.account, and the device id
    // has to be in it by then.
    _services.account.deviceId = _deviceId;
    PushNoticeBoardHandler::shared().setAccount(_services.account, _uid);
    const auto forward = [this](int messageId, QByteArray body) {
        if (_services.handleSyncData)
            _services.handleSyncData(messageId, std::move(body));
    };
    // Process-wide handlers are shared, the others belong to this receiver.
    const auto shared
        = [](PushHandler &handler) { return std::shared_ptr<PushHandler>(&handler, [](PushHandler *) {}); };
    // The shared handlers are wrapped with a deleter that does nothing, so dropping this table
    // leaves them alive for the next receiver.
    const std::shared_ptr<PushHandler> handlers[] = {
        std::make_shared<PushSyncCommitHandler>(forward),
        std::make_shared<PushSyncRequestHandler>(forward),
        std::make_shared<PushSyncResponseHandler>(forward),
        shared(PushDeviceStatusHandler::shared()),
        std::make_shared<PushKickoutHandler>(_deviceId),
        std::make_shared<PushWalletHandler>(),
        std::make_shared<PushProfileHandler>(),
        std::make_shared<PushMemberHandler>(_services.account),
        std::make_shared<PushNoticeProfileHandler>(_services.account),
        shared(PushNoticeBoardHandler::shared()),
        std::make_shared<PushPropHandler>(),
    };
    // Each handler is keyed by its own id. emplace keeps the first one if two report the same id.
    for (const auto &handler : handlers)
        _handlers.emplace(handler->id(), handler);
}

QString PushReceiver::topicSyncCRange() const
{
    return QStringLiteral("p/") + _uid;
}

QString PushReceiver::topicSyncCSRange() const
{
    return QStringLiteral("p/") + _uid + QLatin1Char('/') + QLatin1String(syncWord);
}

// The base class is told first. A failed subscription is logged and starts no checkout.
void PushReceiver::onSubscribe(bool ok)
{
    MessageSubscriber::onSubscribe(ok);
    if (ok) {
        if (_services.checkout)
            _services.checkout();
        return;
    }
    CommonLog::logError(QStringLiteral("PushReceiver#onSubscribe uid:%1 deviceId:%2 cloudSyncId:%3")
                            .arg(_uid, _deviceId, QLatin1String(syncWord)));
}

quint32 PushReceiver::onReceive(const QString &topic, QByteArray payload)
{
    // Removes the id from the front of the payload, so the handler below gets the body alone.
    const quint32 messageId = readAndRemoveInt(payload);
    const auto it = _handlers.find(messageId);
    if (it == _handlers.end()) {
        CommonLog::logWarn(QStringLiteral("PushReceiver: unknown push %1 on %2").arg(messageId).arg(topic));
        return messageId;
    }
    // What a handler throws on an undecodable body passes through to the caller of onReceive.
    it->second->handle(payload);
    return messageId;
}

void PushReceiver::onConnectivity(bool connected)
{
    if (_services.connectivity)
        _services.connectivity(connected);
}

void PushReceiver::sendSyncData(qint64 uid, bool toServer, quint32 id, const QByteArray &bytes)
{
    // A worker still on the previous account never publishes on this one's topics.
    if (QString::number(uid) != _uid)
        throw AppException(QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
    // For account 42, toServer publishes on "p/42/s", otherwise on "p/42".
    sender().sendRawMessage(toServer ? topicSyncCSRange() : topicSyncCRange(), id, bytes);
}

qint64 PushReceiver::onlineDeviceCount()
{
    return PushDeviceStatusHandler::shared().count();
}
