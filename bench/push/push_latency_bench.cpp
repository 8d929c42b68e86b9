// Edit-to-visible latency of instant sync: device A saves a small edit of a chapter and asks for a
// sync (the typing level's 64 s wait is skipped, as the editor's "sync now" does); device B, a second
// process of this program with its own folders, worker and push link, shows the new text. Both talk
// through a real mosquitto broker on the loopback and the loopback sync service; the service's side of
// the broker answers every instant request on a thread of its own (a real service is another
// process: its work is not charged to A's UI thread). 1,000 edits; p50 and p99, beside the baseline
// of one bare broker hop (publish on one link, arrival on another) of a payload of the same size.
//
// Run: bench_push_latency [edits]. The second process is this binary with "--follower".
#include "bench/bench_account.h"
#include "bench/bench_broker.h"
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "data/api/api_wrapper.h"
#include "data/api/sync_api.h"
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/messager/message_client.h"
#include "module/messager/message_sender.h"
#include "module/messager/message_subscriber.h"
#include "module/messager/messager.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/sync_api_calls.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/broker/instant_responder.h"
#include "testkit/cloud/fake_cos_store.h"
#include "testkit/cloud/fake_sync_service.h"
#include "tool/device/app_network.h"
#include "tool/device/connectivity_source.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 uid = 7001;

class Online : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return ConnectivityResult::wifi; }
};

// One device as the program assembles it: its folders, the worker with the cloud driver, the sync
// manager and the push link, against the given broker and sync service.
class Device
{
public:
    Device(int brokerPort, QString password, const QString &serviceBase)
        : _password(std::move(password))
        , _network(&_online)
        , _process(WorkConfig::setup(WorkConfig::programHooks()))
    {
        benchWait(_network.listen(), "the network's listening");
        const QString dataDir = _home.filePath("data");
        QDir().mkpath(dataDir);
        storage().setFolders(dataDir, _home.filePath("cache"), std::nullopt);
        benchWait(_store.preInit(dataDir), "the settings store's start");
        benchWait(Devices::get().init(_store), "the device record");
        benchWait(_store.setInt(QStringLiteral("MasterUid"), uid), "the account's setting");
        _files.setFolders(dataDir, _home.filePath("cache"), std::nullopt);
        WriterDatabaseUi::init(dataDir, uid);
        Dataset::init(dataDir);

        ApiSetup setup;
        setup.appHost = serviceBase;
        setup.syncHost = serviceBase;
        setup.device = QStringLiteral("3:120:bench");
        setup.cacheDir = _home.filePath("apicache");
        setup.account = &_account;
        setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("bench"); };
        setup.signSc = QStringLiteral("SC");
        _api = std::make_unique<ApiWrapper>(setup);

        Messager::Services link;
        link.channel = [brokerPort] { return QStringLiteral("127.0.0.1:%1").arg(brokerPort); };
        link.uid = [] { return uid; };
        link.sToken = [this] { return _password; };
        link.clientId = [] { return Devices::get().clientId(); };
        link.deviceId = [] { return Devices::get().deviceId(); };
        link.refreshSToken = []() -> QCoro::Task<void> { co_return; };
        link.networkDown = [] { return false; };
        link.debug = [] { return false; };
        link.toast = [](const QString &) {};
        link.allowPlainTcp = [] { return true; };
        link.caFile = [] { return QString(); };
        link.receiver = PushReceiver::Services::standard();
        link.receiver.account = {};
        // Notes when each instant answer reached this device's link.
        link.receiver.handleSyncData = [this](int messageId, QByteArray body) {
            if (messageId == int(InstantResponder::responseId))
                lastAnswerAt = steadyNanos();
            detachLogged(syncManager().handleSyncData(messageId, std::move(body)),
                QStringLiteral("PushReceiver.handleSyncData"));
        };
        _link = std::make_unique<Messager>(link);

        UiHandlerServices services;
        services.store = &_store;
        services.files = &_files;
        services.devices = &Devices::get();
        services.network = &_network;
        services.debug = [] { return false; };
        services.syncApi = [this](QString call, TaskValue param) -> QCoro::Task<TaskValue> {
            auto calling = SyncApiCalls::call(_api->sync(), SyncApi::Account {}, call, std::move(param));
            TaskValue answer = co_await std::move(calling);
            co_return answer;
        };
        services.isSyncConnected = [this] { return _link->isConnected(); };
        services.pusher.sendSyncData
            = [this](bool toServer, qint64 id, QByteArray bytes, qint64 uid) -> QCoro::Task<void> {
            const auto receiver = _link->receiver();
            if (!receiver)
                throw AppException(QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
            receiver->sendSyncData(uid, toServer, quint32(id), bytes);
            co_return;
        };
        services.pusher.onlineDeviceCount = [] { return qint64(2); };
        benchWait(_process.start(), "the worker's start");
        benchWait(
            _process.run([services](ProcessUi &ui) { uiConfig(ui, services); }), "the worker's handshake");
        benchWait(_process.startup(), "the worker's readiness");
        SyncManager::init(_process);
        _link->online();
    }

    bool linked()
    {
        return runUntil([this] { return _link->receiver() && _link->receiver()->isSubscribed(); });
    }

    // The documents still waiting for upload.
    int waiting() { return number(QStringLiteral("SELECT count(*) FROM document WHERE `change` != 0")); }

    int number(const QString &sql)
    {
        auto statement = WriterDatabaseUi::getWriteDatabase(uid).database().prepare(sql);
        return statement.step() ? statement.columnInt(0) : -1;
    }

    QString text(const QString &sql)
    {
        auto statement = WriterDatabaseUi::getWriteDatabase(uid).database().prepare(sql);
        return statement.step() ? statement.columnText(0) : QString();
    }

    qint64 lastAnswerAt = 0;

    void finish()
    {
        _link.reset();
        _process.stop();
        benchWait(_store.waitForWrites(), "the settings store's pending writes");
        WriterDatabaseUi::closeAll();
        CommonLog::flush();
    }

private:
    QTemporaryDir _home;
    QString _password;
    Online _online;
    AppNetwork _network;
    LocalValueStorage _store;
    LocalFileStorage _files;
    BenchAccount _account {uid};
    std::unique_ptr<ApiWrapper> _api;
    ProcessUi _process;
    std::unique_ptr<Messager> _link;
};

// The sync service's side of the broker: its link and its answerer live on a thread with a loop of
// their own, as in a process of their own.
class ServiceSide
{
public:
    ServiceSide(const BenchBroker &broker, FakeSyncService &service)
    {
        _thread.start();
        _home.moveToThread(&_thread);
        onThread([&] {
            _link = broker.link(uid, QStringLiteral("sync-service"));
            _responder = std::make_shared<InstantResponder>(uid, service);
            _responder->onRequest = [this] {
                std::lock_guard lock(_mutex);
                _heard.push_back(_responder->lastHeard);
            };
            _link->subscribe(_responder);
            detachLogged(_link->connect(), QStringLiteral("ServiceSide.connect"));
        });
    }

    ~ServiceSide()
    {
        onThread([this] {
            _link->destroy();
            _responder.reset();
            _link.reset();
        });
        _thread.quit();
        _thread.wait();
    }

    bool subscribed()
    {
        bool subscribed = false;
        onThread([&] { subscribed = _responder->isSubscribed(); });
        return subscribed;
    }

    // How many instant requests arrived, and when the given one did (steady clock, nanoseconds).
    std::size_t heard() const
    {
        std::lock_guard lock(_mutex);
        return _heard.size();
    }
    qint64 heardAt(std::size_t index) const
    {
        std::lock_guard lock(_mutex);
        return _heard.at(index);
    }

private:
    void onThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&_home, work, Qt::BlockingQueuedConnection);
    }

    QThread _thread;
    QObject _home;
    std::shared_ptr<MessageClient> _link;
    std::shared_ptr<InstantResponder> _responder;
    mutable std::mutex _mutex;
    std::vector<qint64> _heard;
};

QString edited(int n)
{
    return QStringLiteral("　　雪落在长街上，第%1稿。#%1").arg(n);
}

int serialOf(const QString &content)
{
    const qsizetype mark = content.lastIndexOf(QLatin1Char('#'));
    return mark < 0 ? 0 : content.mid(mark + 1).toInt();
}

// Device B: shows every new text of the chapter as "seen <n> <steady ns>".
int follow(int brokerPort, const QString &password, const QString &serviceBase)
{
    Device device(brokerPort, password, serviceBase);
    if (!device.linked()) {
        std::fprintf(stderr, "follower: no push link\n");
        return 1;
    }
    const QString query = QStringLiteral("SELECT content FROM book_chapter ORDER BY id LIMIT 1");
    if (!runUntil([&] { return !device.text(query).isEmpty(); }, 30000)) {
        std::fprintf(stderr, "follower: the chapter never arrived\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int shown = serialOf(device.text(query));
    QTimer poll;
    poll.setInterval(std::chrono::milliseconds(1));
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        const int now = serialOf(device.text(query));
        if (now > shown) {
            shown = now;
            std::printf("seen %d %lld %lld\n", now, static_cast<long long>(steadyNanos()),
                static_cast<long long>(device.lastAnswerAt));
            std::fflush(stdout);
        }
    });
    poll.start();
    // The leader closes the follower's input when it is done.
    bool ended = false;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[64];
        if (::read(0, buffer, sizeof buffer) <= 0) {
            ended = true;
            input.setEnabled(false);
        }
    });
    runUntil([&] { return ended; }, 24 * 3600 * 1000);
    device.finish();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 5 && arguments.at(1) == QLatin1String("--follower"))
        return follow(arguments.at(2).toInt(), arguments.at(3), arguments.at(4));
    const int edits = arguments.size() >= 2 ? std::max(1, arguments.at(1).toInt()) : 1000;
    constexpr int warmUp = 10;

    BenchBroker broker({uid});
    FakeCosStore cos;
    FakeSyncService service(cos);
    cos.expireCredential();

    ServiceSide serviceSide(broker, service);

    Device a(broker.port(), broker.password(), QString::fromStdString(service.base()));
    if (!a.linked() || !runUntil([&] { return serviceSide.subscribed(); })) {
        std::fprintf(stderr, "no push link\n");
        return 1;
    }
    BookManager books;
    ChapterManager chapters;
    const DocumentSpecialClient book
        = benchWait(books.create(QStringLiteral("长街"), FileValue {}, QStringLiteral("简介")), "the book");
    DocumentSpecialClient chapter = benchWait(
        chapters.createNewChapter(book.id, 0, QStringLiteral("第一章"), edited(0), false, 12), "the chapter");
    benchWait(syncManager().sync(false), "the first sync");
    if (!runUntil([&] { return a.waiting() == 0; }, 30000)) {
        std::fprintf(stderr, "the first upload did not finish\n");
        return 1;
    }

    QProcess follower;
    follower.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    follower.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--follower"), QString::number(broker.port()), broker.password(),
            QString::fromStdString(service.base())});
    std::map<int, qint64> seen;
    // When the instant answer that brought it reached B's link.
    std::map<int, qint64> answered;
    QByteArray pending;
    bool ready = false;
    QObject::connect(&follower, &QProcess::readyReadStandardOutput, &follower, [&] {
        pending += follower.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "ready")
                ready = true;
            else if (words.value(0) == "seen" && words.size() == 4) {
                seen[words[1].toInt()] = words[2].toLongLong();
                answered[words[1].toInt()] = words[3].toLongLong();
            }
        }
    });
    if (!runUntil([&] { return ready; }, 60000)) {
        std::fprintf(stderr, "the follower did not start\n");
        return 1;
    }

    std::vector<qint64> latencies;
    // The first part of each: from the save to the request reaching the service; the last: from the
    // answer reaching B's link to the text on B.
    std::vector<qint64> toService;
    std::vector<qint64> onB;
    // Per edit: the whole, to the service and on B (-1 when not seen), for the slowest ones.
    struct Parts
    {
        int edit;
        qint64 whole;
        qint64 sent;
        qint64 applied;
        std::size_t checkouts;
    };
    std::vector<Parts> parts;
    int lost = 0;
    for (int n = 1; n <= warmUp + edits; ++n) {
        ChapterEdit edit;
        edit.content = edited(n);
        edit.wordCount = edit.content->size();
        edit.updatedAt = QDateTime::currentMSecsSinceEpoch();
        const qint64 start = steadyNanos();
        const std::size_t heardBefore = serviceSide.heard();
        chapter = benchWait(chapters.modifyChapter(chapter, edit), "the chapter's change");
        benchWait(syncManager().sync(false), "the sync of the change");
        if (!runUntil([&] { return seen.count(n) > 0; }, 10000)) {
            ++lost;
            // Whatever is still under way settles before the next edit.
            runUntil([&] { return a.waiting() == 0; }, 10000);
            continue;
        }
        if (n > warmUp) {
            latencies.push_back(seen[n] - start);
            const qint64 heard = serviceSide.heard() > heardBefore ? serviceSide.heardAt(heardBefore) : 0;
            parts.push_back({n, seen[n] - start, heard ? heard - start : -1,
                answered[n] > start ? seen[n] - answered[n] : -1, service.received("/sync/checkout").size()});
            if (heard)
                toService.push_back(heard - start);
            if (answered[n] > start)
                onB.push_back(seen[n] - answered[n]);
        }
        // The next edit starts once A's session is over.
        runUntil([&] { return a.waiting() == 0; }, 10000);
    }
    follower.closeWriteChannel();
    follower.waitForFinished(10000);

    // Baseline: one bare broker hop of a payload of the instant request's size.
    constexpr qsizetype hopBytes = 604;
    const std::vector<qint64> hops = broker.hops(uid, edits, hopBytes);

    if (latencies.empty() || hops.empty() || toService.empty() || onB.empty()) {
        std::fprintf(stderr, "nothing measured\n");
        return 1;
    }
    const Percentiles edit = percentiles(latencies);
    const Percentiles hop = percentiles(hops);
    const Percentiles sent = percentiles(toService);
    const Percentiles applied = percentiles(onB);
    std::printf("edit on A to text on B through the broker, %zu edits: p50 %.1f ms, p99 %.1f ms "
                "(goal p50 < 50 ms, p99 < 200 ms)%s\n",
        latencies.size(), edit.p50 / 1000.0, edit.p99 / 1000.0,
        lost ? QStringLiteral(", %1 never shown").arg(lost).toStdString().c_str() : "");
    std::printf("  of which from the save to the request at the service: p50 %.1f ms, p99 %.1f ms\n",
        sent.p50 / 1000.0, sent.p99 / 1000.0);
    std::printf("  of which from the answer at B's link to the text on B: p50 %.1f ms, p99 %.1f ms\n",
        applied.p50 / 1000.0, applied.p99 / 1000.0);
    std::printf(
        "  checkouts during the run (both devices): %zu\n", service.received("/sync/checkout").size());
    std::sort(parts.begin(), parts.end(), [](const Parts &a, const Parts &b) { return a.whole > b.whole; });
    std::printf("  slowest edits (whole / to the service / on B, ms; checkouts so far):");
    // A part not seen is below zero: shown as "-", not as 0 ms.
    const auto ms
        = [](auto nanos) { return nanos < 0 ? std::string("-") : std::to_string(std::llround(nanos / 1e6)); };
    for (std::size_t i = 0; i < std::min<std::size_t>(parts.size(), 6); ++i)
        std::printf(" #%d %s/%s/%s (%zu)", parts[i].edit, ms(parts[i].whole).c_str(),
            ms(parts[i].sent).c_str(), ms(parts[i].applied).c_str(), parts[i].checkouts);
    std::printf("\n");
    std::printf("baseline, one broker hop of %lld bytes, %zu of %d arrived: p50 %.2f ms, p99 %.2f ms\n",
        static_cast<long long>(hopBytes), hops.size(), edits, hop.p50 / 1000.0, hop.p99 / 1000.0);

    a.finish();
    return lost == 0 ? 0 : 1;
}
