#pragma once

#include "auto_sync_fixture.h"
#include "module/messager/message_client.h"
#include "module/messager/message_framing.h"
#include "module/messager/message_sender.h"
#include "module/messager/message_subscriber.h"
#include "module/messager/messager.h"
#include "testkit/broker/test_broker.h"

#include <algorithm>
#include <functional>

// The two devices of AutoSyncFixture with a real push link each: a Messager per device on a mosquitto
// broker of the test's own, which the test may kill and start again. What a device's link receives
// goes to its worker when that device runs, else it is kept for it (only one device runs at a time;
// its link stays online meanwhile). The sync service's side of the broker is a responder that
// subscribes to "p/<uid>/s" and answers every SyncRequest over the fake sync service.
class BrokerSyncFixture : public AutoSyncFixture
{
protected:
    // The sync service on the broker.
    class Responder : public MessageSubscriber
    {
    public:
        Responder(BrokerSyncFixture &fixture)
            : MessageSubscriber(QStringLiteral("p/%1/s").arg(uid))
            , _fixture(fixture)
        { }

        quint32 onReceive(const QString &, QByteArray payload) override
        {
            const quint32 id = readAndRemoveInt(payload);
            if (id != quint32(WriteSyncCloud::syncRequestId))
                return id;
            ++_fixture.requestsHeard;
            if (_fixture.onRequest)
                _fixture.onRequest();
            if (!_fixture.serviceAnswers)
                return id;
            const SyncRequest request = SyncMessageCodec::decode<SyncRequest>(payload);
            SyncResponse response;
            response.set_requestid(request.requestid());
            response.set_error(
                std::uint32_t(_fixture.service.offerInstant(request.sequence(), request.datdata())));
            sender().sendRawMessage(QStringLiteral("p/%1").arg(uid), quint32(WriteSyncCloud::syncResponseId),
                SyncMessageCodec::encode(response), MessageSender::Qos::exactlyOnce);
            return id;
        }

    private:
        BrokerSyncFixture &_fixture;
    };

    void SetUp() override
    {
        broker.start();
        AutoSyncFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const Device device : {Device::a, Device::b}) {
            links[device] = std::make_unique<Messager>(linkServices(device));
            links[device]->online();
        }
        ASSERT_TRUE(linksUp());
        startResponder();
    }

    void TearDown() override
    {
        links.clear();
        if (responderClient)
            responderClient->destroy();
        responderClient.reset();
        AutoSyncFixture::TearDown();
    }

    UiHandlerServices services() override
    {
        UiHandlerServices given = AutoSyncFixture::services();
        given.isSyncConnected = [this] { return links.count(current) && links.at(current)->isConnected(); };
        // As the program: the worker's instant-sync messages leave through the running device's receiver.
        given.pusher.sendSyncData = [this](bool toServer, qint64 id, QByteArray bytes) -> QCoro::Task<void> {
            const auto receiver = links.count(current) ? links.at(current)->receiver() : nullptr;
            if (!receiver)
                throw AppException(QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
            receiver->sendSyncData(toServer, quint32(id), bytes);
            published << Published {current, toServer, int(id), bytes};
            co_return;
        };
        return given;
    }

    Messager::Services linkServices(Device device)
    {
        Messager::Services s;
        s.channel = [this] { return QStringLiteral("127.0.0.1:%1").arg(broker.port()); };
        s.uid = [] { return uid; };
        s.sToken = [this] { return broker.password(); };
        s.clientId = [device] { return QStringLiteral("client-%1").arg(device == Device::a ? 'a' : 'b'); };
        s.deviceId = [device] { return QStringLiteral("device-%1").arg(device == Device::a ? 'a' : 'b'); };
        s.refreshSToken = []() -> QCoro::Task<void> { co_return; };
        s.networkDown = [] { return false; };
        s.debug = [] { return false; };
        s.toast = [](const QString &) {};
        s.allowPlainTcp = [] { return true; };
        s.caFile = [] { return QString(); };
        s.scheduler = &linkClock;
        s.clock = &linkClock;
        // An acknowledged subscription asks the device's worker for a checkout, as the sync manager does.
        s.receiver.checkout = [this, device] {
            ++subscriptions[device];
            if (device == current && process)
                detachLogged(process->executeTask(QStringLiteral("sync"), QStringLiteral("checkout"),
                                 TaskValue::array({false})),
                    QStringLiteral("BrokerSyncFixture.checkout"));
        };
        s.receiver.handleSyncData = [this, device](int id, QByteArray body) { received(device, id, body); };
        return s;
    }

    // Both links connected and subscribed.
    bool linksUp()
    {
        return waitUntil([this] {
            for (const auto &[device, link] : links) {
                if (!link->receiver() || !link->receiver()->isSubscribed())
                    return false;
            }
            return true;
        });
    }

    // The responder's own connection; made again after a broker restart.
    void startResponder()
    {
        if (responderClient)
            responderClient->destroy();
        MessageClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = broker.port();
        options.clientId = QStringLiteral("sync-service");
        options.userName = QString::number(uid);
        options.passwordGetter = [this] { return broker.password(); };
        responderClient = MessageClient::create(options);
        responder = std::make_shared<Responder>(*this);
        responderClient->subscribe(responder);
        waitFor(responderClient->connect());
        ASSERT_TRUE(waitUntil([this] { return responder->isSubscribed(); }));
    }

    // What a device's link received so far with the id, kept while the device does not run.
    int kept(Device device, int id) const
    {
        const auto found = inbox.find(device);
        if (found == inbox.end())
            return 0;
        return int(std::count_if(found->second.begin(), found->second.end(),
            [id](const Published &message) { return message.id == id; }));
    }

    TestBroker broker {{uid}};
    // The links' clock: their back-off timers.
    ManualScheduler linkClock;
    std::map<Device, std::unique_ptr<Messager>> links;
    std::map<Device, int> subscriptions;
    std::shared_ptr<MessageClient> responderClient;
    std::shared_ptr<Responder> responder;
    int requestsHeard = 0;
    // Runs when the responder hears a request, before it answers.
    std::function<void()> onRequest;

private:
    void received(Device device, int id, const QByteArray &body)
    {
        if (device != current || !process) {
            inbox[device].push_back({device == Device::a ? Device::b : Device::a, false, id, body});
            return;
        }
        const auto *data = reinterpret_cast<const std::uint8_t *>(body.constData());
        detachLogged(process->executeTask(QStringLiteral("sync"), QStringLiteral("handleSyncData"),
                         TaskValue::array(
                             {id, TaskValue::binary(std::vector<std::uint8_t>(data, data + body.size()))})),
            QStringLiteral("BrokerSyncFixture.deliver"));
    }
};
