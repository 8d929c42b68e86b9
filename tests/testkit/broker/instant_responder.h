#pragma once

#include "module/messager/message_framing.h"
#include "module/messager/message_sender.h"
#include "module/messager/message_subscriber.h"
#include "proto/sync_message_codec.h"
#include "testkit/cloud/fake_sync_service.h"

#include <chrono>
#include <functional>

// The sync service's side of the push broker: hears the account's instant requests (101) on
// "p/<uid>/s" and answers each (102) on "p/<uid>" with what the loopback sync service made of its
// package.
class InstantResponder : public MessageSubscriber
{
public:
    static constexpr quint32 requestId = 101;
    static constexpr quint32 responseId = 102;

    InstantResponder(qint64 uid, FakeSyncService &service)
        : MessageSubscriber(QStringLiteral("p/%1/s").arg(uid))
        , _answerTopic(QStringLiteral("p/%1").arg(uid))
        , _service(service)
    { }

    quint32 onReceive(const QString &, QByteArray payload) override
    {
        const quint32 id = readAndRemoveInt(payload);
        if (id != requestId)
            return id;
        lastHeard = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                        .count();
        if (onRequest)
            onRequest();
        if (answers && !answers())
            return id;
        const SyncRequest request = SyncMessageCodec::decode<SyncRequest>(payload);
        SyncResponse response;
        response.set_requestid(request.requestid());
        response.set_error(std::uint32_t(_service.offerInstant(request.sequence(), request.datdata())));
        sender().sendRawMessage(
            _answerTopic, responseId, SyncMessageCodec::encode(response), MessageSender::Qos::exactlyOnce);
        return id;
    }

    // Runs when a request arrives, before it is answered.
    std::function<void()> onRequest;
    // Whether a request is answered (always when not set).
    std::function<bool()> answers;
    // When the latest request arrived (steady clock, nanoseconds).
    qint64 lastHeard = 0;

private:
    QString _answerTopic;
    FakeSyncService &_service;
};
