#pragma once

#include "module/messager/message_subscriber.h"
#include "module/messager/push_handler.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// The account's own subscription, "p/<uid>/#": every push to the account arrives here and goes by
// its message id to a handler (account state for 1 to 8, instant sync for 100 to 102). It also
// publishes this device's instant-sync messages and tells the sync side when the link comes and
// goes and when a checkout is due (after every acknowledged subscription).
class PushReceiver : public MessageSubscriber
{
public:
    // The sync side as the receiver reaches it; the program's sync manager in standard(). A
    // receiver without them (a test's) drops what it would hand on.
    struct Services : HookBag
    {
        Services()
            : HookBag("PushReceiver::Services")
        {
            nest(account);
        }

        Required<void()> checkout {this, "checkout"};
        Required<void(bool connected)> connectivity {this, "connectivity"};
        Required<void(int messageId, QByteArray body)> handleSyncData {this, "handleSyncData"};
        // The account side of pushes 1 to 8.
        PushHandler::Account account;

        static Services standard();
    };

    static constexpr char syncWord[] = "s";

    PushReceiver(QString uid, QString deviceId, Services services);

    const QString &uid() const { return _uid; }
    const QString &deviceId() const { return _deviceId; }
    // "p/<uid>": this device's SyncCommit (100) to the account's other devices.
    QString topicSyncCRange() const;
    // "p/<uid>/s": this device's SyncRequest (101) to the sync service.
    QString topicSyncCSRange() const;

    void onSubscribe(bool ok) override;
    quint32 onReceive(const QString &topic, QByteArray payload) override;
    void onConnectivity(bool connected) override;

    // Publishes one instant-sync message of the account uid at QoS 0 (to the sync service when
    // toServer); throws the three "无法投递消息" errors, the unlinked one also for another account.
    void sendSyncData(qint64 uid, bool toServer, quint32 id, const QByteArray &bytes);

    // The number of the account's online devices from the last device-status push; -1 before any.
    // Shared by every receiver of the process.
    static qint64 onlineDeviceCount();

private:
    QString _uid;
    QString _deviceId;
    Services _services;
    std::map<quint32, std::shared_ptr<PushHandler>> _handlers;
};
