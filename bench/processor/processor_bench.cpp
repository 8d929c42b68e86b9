// The cost of one task over the worker bridge: a 5 KB chapter text goes UI → worker → UI, the next
// task leaving when the answer is back. Baseline: a bare queued-signal ping-pong between the main
// thread and a second QThread carrying the same text. The two run in alternating blocks of 500, so
// that both meet the same load of the machine; prints p50 and p99 of 10,000 round trips of each.
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "module/processor/executor.h"
#include "module/processor/process_ui.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "util/message_text.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int warmUp = 500;
constexpr int rounds = 10000;
constexpr int block = 500;

QString chapterText()
{
    return benchChapterText();
}

// The worker's side of the bridge round trip: answers the text it was given.
class EchoExecutor : public Executor
{
public:
    EchoExecutor()
        : Executor(QStringLiteral("Echo"))
    { }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override
    {
        co_return std::move(params[0]);
    }
};

QCoro::Task<std::vector<qint64>> bridgeRounds(ProcessUi &process, QString text, int count)
{
    std::vector<qint64> nanos;
    nanos.reserve(size_t(count));
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        TaskValue params = TaskValue::array();
        params.push_back(message_text::from(text));
        auto pending = process.executeTask(QStringLiteral("Echo"), QStringLiteral("echo"), std::move(params));
        const TaskValue answer = co_await std::move(pending);
        const QString back = message_text::toQString(answer);
        const qint64 elapsed = clock.nsecsElapsed();
        if (back.size() != text.size())
            std::fprintf(stderr, "the echo changed the text\n");
        nanos.push_back(elapsed);
    }
    co_return nanos;
}

// The baseline's two ends: the ping on the main thread, the pong on a second thread.
class Pong : public QObject
{
    Q_OBJECT
public:
    void ping(const QString &text) { emit ponged(text); }
signals:
    void ponged(const QString &text);
};

class Ping : public QObject
{
    Q_OBJECT
public:
    explicit Ping(QString text)
        : _text(std::move(text))
    { }

    // Runs `count` round trips in the event loop and answers their times.
    std::vector<qint64> run(int count)
    {
        _left = count;
        _nanos.clear();
        QMetaObject::invokeMethod(this, &Ping::start, Qt::QueuedConnection);
        QCoreApplication::exec();
        return _nanos;
    }

    void start()
    {
        _clock.start();
        emit pinged(_text);
    }

    void pong(const QString &text)
    {
        _nanos.push_back(_clock.nsecsElapsed());
        if (text.size() != _text.size())
            std::fprintf(stderr, "the pong changed the text\n");
        if (--_left == 0) {
            QCoreApplication::quit();
            return;
        }
        start();
    }

signals:
    void pinged(const QString &text);

private:
    QString _text;
    QElapsedTimer _clock;
    int _left = 0;
    std::vector<qint64> _nanos;
};

void report(const char *name, const std::vector<qint64> &nanos)
{
    const Percentiles p = percentiles(nanos);
    std::printf("%-44s p50 %8.1f us   p99 %8.1f us   (%zu round trips)\n", name, p.p50, p.p99, nanos.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    storage().setFolders(home.filePath("data"), home.filePath("cache"), std::nullopt);
    const QString text = chapterText();
    std::printf("payload: %lld UTF-16 units (%lld bytes as UTF-16, %lld as UTF-8)\n", qlonglong(text.size()),
        qlonglong(text.size() * 2), qlonglong(text.toUtf8().size()));

    QThread thread;
    Pong pong;
    pong.moveToThread(&thread);
    thread.start();
    Ping ping(text);
    QObject::connect(&ping, &Ping::pinged, &pong, &Pong::ping, Qt::QueuedConnection);
    QObject::connect(&pong, &Pong::ponged, &ping, &Ping::pong, Qt::QueuedConnection);

    ProcessWork::Setup setup;
    setup.config = [](ProcessWork &work) { work.registerExecutor(std::make_shared<EchoExecutor>()); };
    setup.ready = [](ProcessWork &) -> QCoro::Task<> { co_return; };
    ProcessUi process(setup);
    benchWait(process.start(), "the worker's start");
    benchWait(process.run({}), "the worker's handshake");
    benchWait(process.startup(), "the worker's readiness");

    ping.run(warmUp);
    benchWait(bridgeRounds(process, text, warmUp), "the warm-up echoes");
    std::vector<qint64> baseline;
    std::vector<qint64> bridge;
    for (int done = 0; done < rounds; done += block) {
        const std::vector<qint64> pings = ping.run(block);
        baseline.insert(baseline.end(), pings.begin(), pings.end());
        const std::vector<qint64> tasks = benchWait(bridgeRounds(process, text, block), "a block of echoes");
        bridge.insert(bridge.end(), tasks.begin(), tasks.end());
    }
    process.stop();
    thread.quit();
    thread.wait();

    report("queued-signal ping-pong between two QThreads", baseline);
    report("bridge task UI -> worker -> UI", bridge);
    const double ratio = percentiles(bridge).p99 / percentiles(baseline).p99;
    std::printf("p99 ratio bridge / ping-pong: %.2f (goal: at most 2)\n", ratio);
    CommonLog::flush();
    return 0;
}

#include "processor_bench.moc"
