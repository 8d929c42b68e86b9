// A 20-player word race on a loopback mosquitto broker: 19 players report their count every race
// second, the measured client mirrors the room (one SpellingGame on its own push link). Ten minutes of
// race time run on a fast clock (one race second every 10 ms). Reported: the client's time per
// received message inside its handler (the lines of the room's log file written included), the share of one
// core that makes at the real rate of 19 messages a second, and the p50 and p99 from a publish to the room
// model's change, beside the baseline of one bare broker hop.
//
// Run: bench_spelling_race [raceSeconds]
#include "bench/bench_broker.h"
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "module/messager/message_client.h"
#include "module/messager/message_sender.h"
#include "module/messager/message_session.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_log.h"
#include "module/spelling/spelling_subscriber.h"
#include "module/spelling/spelling_views.h"
#include "testkit/race/race_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr qint64 roomNo = 880001;
constexpr qint64 measured = 7001;
constexpr int players = 20;

qint64 threadCpuNanos()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Publishes as one player on the room topic.
class Reporter : public MessageSubscriber
{
public:
    using MessageSubscriber::MessageSubscriber;
    quint32 onReceive(const QString &, QByteArray) override { return 0; }
};

// Times spent in the measured client's handler.
class TimedSubscriber : public RoomSubscriber
{
public:
    using RoomSubscriber::RoomSubscriber;
    quint32 onReceive(const QString &topic, QByteArray payload) override
    {
        const qint64 start = threadCpuNanos();
        const quint32 id = RoomSubscriber::onReceive(topic, std::move(payload));
        handled.push_back(threadCpuNanos() - start);
        return id;
    }
    std::vector<qint64> handled;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int raceSeconds = argc > 1 ? std::atoi(argv[1]) : 600;
    BenchBroker broker;
    const int port = broker.port();
    const QString password = broker.password();

    // A time race of ten minutes: the server ends no race early on a word target.
    RaceServer server(port, password, roomNo, measured, 2, 10);
    benchWait(server.client().connect(), "the race server's connection");
    runUntil([&server] { return server.isReady(); });
    for (int i = 1; i < players; ++i)
        server.enter(measured + i, QStringLiteral("device-%1").arg(i));

    // The measured client: the room's game on its own link.
    SpellingInRoomDto record = server.record(QStringLiteral("device-0"));
    PlayerCenter center(PlayerCenter::Services {});
    SpellingGame::Env env;
    env.updateLing = [](qint64) {};
    env.showFail = [](const QString &) {};
    // The room's own log file, written as the real client writes it.
    QTemporaryDir logDir;
    SpellingLog log(logDir.filePath(QStringLiteral("spelling.log")), env.clock);
    SpellingGame game(
        [] {}, [](int) {}, center, record, measured, [&log](const QString &line) { log.info(line); }, env);
    auto client = broker.connected(measured, QStringLiteral("bench-measured"));
    auto timed = std::make_shared<TimedSubscriber>(QStringLiteral("s/%1").arg(roomNo), &game);
    MessageSession(client).subscribe({timed, game.playerSub()});
    runUntil([&timed] { return timed->isSubscribed(); });
    // The room's own sender is not on this link: the first sync is asked for through the timed one.
    spellingpb::OpSync sync;
    sync.set_uid(quint64(measured));
    timed->sender().sendRawMessage(QStringLiteral("s/%1/0").arg(roomNo), SpellingCodec::opSync,
        SpellingCodec::encode(sync), MessageSender::Qos::atLeastOnce);
    runUntil([&game] { return game.lifecycle() == Lifecycle::prepare; });
    server.received.clear();

    std::vector<std::shared_ptr<MessageClient>> links;
    std::vector<std::shared_ptr<Reporter>> reporters;
    for (int i = 1; i < players; ++i) {
        links.push_back(broker.connected(measured + i, QStringLiteral("bench-player-%1").arg(i)));
        reporters.push_back(
            std::make_shared<Reporter>(QStringLiteral("s/%1/%2").arg(roomNo).arg(measured + i)));
        links.back()->subscribe(reporters.back());
    }
    runUntil([&reporters] {
        return std::all_of(
            reporters.begin(), reporters.end(), [](const auto &r) { return r->isSubscribed(); });
    });

    // Start the race through the owner's operation, as the room does.
    spellingpb::OpStart start;
    start.set_uid(quint64(measured));
    timed->sender().sendRawMessage(QStringLiteral("s/%1/0").arg(roomNo), SpellingCodec::opStart,
        SpellingCodec::encode(start), MessageSender::Qos::atLeastOnce);
    runUntil([&game] { return game.lifecycle() == Lifecycle::running; });

    std::map<std::pair<qint64, qint64>, qint64> sentAt;
    std::vector<qint64> latencies;
    // The room view's record model, as the room page binds it.
    PlayerRecordListener view(
        [&] {
            const qint64 now = steadyNanos();
            for (const PlayerRecord &r : game.playerRecords()) {
                const auto found = sentAt.find({r.uid, r.words});
                if (found != sentAt.end()) {
                    latencies.push_back(now - found->second);
                    sentAt.erase(found);
                }
            }
        },
        game);
    timed->handled.clear();
    const QString roomTopic = QStringLiteral("s/%1").arg(roomNo);
    for (int second = 1; second <= raceSeconds; ++second) {
        for (int i = 0; i < players - 1; ++i) {
            spellingpb::RecordWord words;
            words.set_uid(quint64(measured + 1 + i));
            words.set_words(second * (i + 1));
            sentAt[{measured + 1 + i, second * (i + 1)}] = steadyNanos();
            reporters[size_t(i)]->sender().sendRawMessage(roomTopic, SpellingCodec::recordWord,
                SpellingCodec::encode(words), MessageSender::Qos::atMostOnce);
        }
        const QDeadlineTimer tick(10);
        while (!tick.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    runUntil([&] { return latencies.size() >= size_t(raceSeconds * (players - 1)); }, 5000);

    // Baseline: one bare broker hop.
    constexpr int hopCount = 1000;
    constexpr qsizetype hopBytes = 16;
    const std::vector<qint64> hops = broker.hops(measured, hopCount, hopBytes);

    qint64 cpu = 0;
    for (const qint64 n : timed->handled)
        cpu += n;
    const double perMessageUs
        = timed->handled.empty() ? 0 : double(cpu) / double(timed->handled.size()) / 1000.0;
    const double coreShare = perMessageUs * (players - 1) / 1'000'000.0 * 100.0;
    log.destroy();
    const qint64 logBytes = QFileInfo(logDir.filePath(QStringLiteral("spelling.log"))).size();
    const Percentiles update = percentiles(latencies);
    const Percentiles hop = percentiles(hops);
    std::printf("race: %d players, %d race seconds, %zu counts received, %zu model updates matched\n",
        players, raceSeconds, timed->handled.size(), latencies.size());
    std::printf(
        "client CPU per message: %.1f us; at %d messages a second: %.3f %% of one core (goal < 1 %%)\n",
        perMessageUs, players - 1, coreShare);
    std::printf("publish to room model update: p50 %.0f us, p99 %.0f us (goal p99 < 20000 us)\n", update.p50,
        update.p99);
    std::printf("race log written during the run: %lld bytes\n", static_cast<long long>(logBytes));
    std::printf("baseline, one bare broker hop of %lld bytes, %zu of %d arrived: p50 %.0f us, p99 %.0f us\n",
        static_cast<long long>(hopBytes), hops.size(), hopCount, hop.p50, hop.p99);
    for (auto &link : links)
        link->destroy();
    client->destroy();
    return 0;
}
