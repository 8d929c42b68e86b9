#pragma once

#include "module/sync/fixture/cloud_sync_fixture.h"
#include "module/write/sync/work/ui_sync_cloud_link.h"
#include "module/write/sync/work/write_sync_cloud.h"
#include "proto/sync_message_codec.h"
#include "tool/device/connectivity_source.h"
#include "tool/tasks/detach_logged.h"

#include <QThread>
#include <QTimer>

#include <deque>

// The two devices of CloudSyncFixture driven as the program drives them: the cloud driver with its
// link through the UI thread's handlers, on the test's clock. The push broker is the outer boundary
// and is faked: what a device publishes goes to the other device's inbox (delivered when that device
// runs, as a broker keeps a session's messages), and a request for the sync service is answered by
// a responder over the fake sync service, the answer reaching both devices.
class AutoSyncFixture : public CloudSyncFixture
{
protected:
    struct Published
    {
        Device from;
        bool toServer = false;
        int id = 0;
        QByteArray bytes;
    };

    void SetUp() override
    {
        scheduler = std::make_shared<ManualScheduler>();
        waitFor(network.listen());
        CloudSyncFixture::SetUp();
        useScheduler();
    }

    WorkConfig::SyncHooks syncHooks() override
    {
        WorkConfig::SyncHooks hooks;
        std::shared_ptr<ManualScheduler> clock = scheduler;
        hooks.cloud = [clock](DocSyncClient &engine) -> std::shared_ptr<SyncCloudHandler> {
            return std::make_shared<WriteSyncCloud>(engine, std::make_shared<UiSyncCloudLink>(), *clock);
        };
        return hooks;
    }

    UiHandlerServices services() override
    {
        UiHandlerServices given = CloudSyncFixture::services();
        given.network = &network;
        given.isSyncConnected = [this] { return pushUp; };
        given.pusher.sendSyncData = [this](bool toServer, qint64 id, QByteArray bytes) -> QCoro::Task<void> {
            if (!pushUp)
                throw AppException(QStringLiteral("无法投递消息：未连接"));
            publish(toServer, int(id), std::move(bytes));
            co_return;
        };
        given.pusher.onlineDeviceCount = [] { return qint64(2); };
        return given;
    }

    // Switches device and hands it what the broker kept for it.
    void runOn(Device device)
    {
        switchTo(device);
        std::deque<Published> kept = std::move(inbox[device]);
        inbox[device].clear();
        for (const Published &message : kept)
            deliver(message.id, message.bytes);
    }

    // A push of the sync data ids as the push receiver hands it to the worker.
    void deliver(int id, const QByteArray &bytes)
    {
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        call(QStringLiteral("handleSyncData"),
            TaskValue::array({id, TaskValue::binary(std::vector<std::uint8_t>(data, data + bytes.size()))}));
    }

    // Moves the clock (the engine's and the driver's timers) and lets the sessions due run to their
    // end or to their next wait.
    void pass(qint64 ms)
    {
        EXPECT_TRUE(requestsTaken());
        advance(ms);
        settle();
    }

    // Waits until the driver has taken every request (each asks the UI thread first).
    bool requestsTaken()
    {
        for (int turn = 0; turn < 500; ++turn) {
            const bool taken = onWorker<bool>([]() -> QCoro::Task<bool> {
                auto *driver = dynamic_cast<WriteSyncCloud *>(&WriterSync::instance().cloud());
                co_return !driver || driver->requestsInFlight() == 0;
            });
            if (taken)
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    // Lets the running device's sessions end (a session waiting on the clock does not end).
    bool quiet()
    {
        for (int turn = 0; turn < 500; ++turn) {
            settle();
            const bool idle = onWorker<bool>([]() -> QCoro::Task<bool> {
                co_return WriterSync::instance().engine().syncStartTime() == 0;
            });
            if (idle)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // The level at which chapter edits are saved waits this long.
    static constexpr qint64 writerDelay = 64000;

    // The start of a device: its driver checks out once.
    void started()
    {
        pass(0);
        ASSERT_TRUE(quiet());
    }

    // A new chapter, synced by the driver after the writer delay.
    DocumentSpecialClient syncedChapter(const QString &content)
    {
        const DocumentSpecialClient written
            = create(14, {{"title", QStringLiteral("第一章　风起")}, {"content", content}}, "writer");
        pass(writerDelay);
        EXPECT_TRUE(quiet());
        return written;
    }

    std::size_t checkouts() const { return service.received("/sync/checkout").size(); }

    // Reads of the package of the sequence from object storage.
    std::size_t objectReads(std::uint32_t sequence) const
    {
        std::size_t count = 0;
        const std::string key = cos.keyPrefix() + std::to_string(sequence);
        for (const FakeCosStore::Received &item : cos.received()) {
            if (item.method == "GET" && item.path.find(key) != std::string::npos)
                ++count;
        }
        return count;
    }

    QList<Published> publishedBy(Device device, int id) const
    {
        QList<Published> found;
        for (const Published &message : published) {
            if (message.from == device && message.id == id)
                found << message;
        }
        return found;
    }

    // The chapter's content on the running device.
    QString content(const QString &cid) { return chapterText(QStringLiteral("content"), cid); }
    DocumentSpecialClient edit(const QString &cid, const QString &text)
    {
        const qint64 id = scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
        return modify(*stored(id), 14, {{"content", text}}, "writer");
    }

    class Online : public ConnectivitySource
    {
    public:
        QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return ConnectivityResult::wifi; }
    };

    Online online;
    AppNetwork network {&online};
    bool pushUp = true;
    // Whether the responder answers instant requests.
    bool serviceAnswers = true;
    QList<Published> published;
    std::map<Device, std::deque<Published>> inbox;

private:
    void publish(bool toServer, int id, QByteArray bytes)
    {
        const Device from = current;
        const Device other = from == Device::a ? Device::b : Device::a;
        published << Published {from, toServer, id, bytes};
        inbox[other].push_back({from, toServer, id, bytes});
        if (!toServer || id != WriteSyncCloud::syncRequestId || !serviceAnswers)
            return;
        const SyncRequest request = SyncMessageCodec::decode<SyncRequest>(bytes);
        SyncResponse response;
        response.set_requestid(request.requestid());
        response.set_error(std::uint32_t(service.offerInstant(request.sequence(), request.datdata())));
        const QByteArray answer = SyncMessageCodec::encode(response);
        inbox[other].push_back({from, false, WriteSyncCloud::syncResponseId, answer});
        // The sender hears the answer in a later turn, as from the broker.
        QTimer::singleShot(0, &_context, [this, answer] {
            const auto *data = reinterpret_cast<const std::uint8_t *>(answer.constData());
            detachLogged(process->executeTask(QStringLiteral("sync"), QStringLiteral("handleSyncData"),
                             TaskValue::array({WriteSyncCloud::syncResponseId,
                                 TaskValue::binary(std::vector<std::uint8_t>(data, data + answer.size()))})),
                QStringLiteral("broker.deliver"));
        });
    }

    QObject _context;
};
