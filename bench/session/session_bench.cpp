// One keystroke in a chapter at the 100,000-unit limit (less the keys typed, so that it stays inside),
// through the chapter session to the saved row: the editor's throttled update (one character more at the
// caret, its word count and caret) goes to the session, which keeps what changed and saves it through the
// chapter manager, the sync manager and the worker's engine (the document row and the chapter row in one
// transaction; a history version only when the similarity gate keeps one, written beside the saves and taken
// by the row once typing pauses), and completes when the row is written. The editor's 600 ms throttle is not
// part of it. Baseline: the engine's modifyDocument alone with the same content, word count and
// time, sent straight over the bridge. The two run in alternating blocks of 50 so that both meet
// the same load of the machine; prints p50 and p99 of 1,000 keystrokes of each, how long the
// write-ahead log grew while its checkpoints ran beside the saves, how many commits' log reached
// the disk beside them, and what the slowest keystrokes were made of (CPU time against waiting).
// Goal: the session's p99 under 5 ms.
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "bench/bench_worker.h"
#include "bench/process_usage.h"
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/sync/document/document_message.h"
#include "module/book/chapter_history.h"
#include "module/book/chapter_manager.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/sync/writer_document_types.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "widget/editor/edit_controller.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace message = document_message;

namespace {

constexpr qint64 uid = 5;
constexpr int warmUp = 50;
constexpr int block = 50;
constexpr int chapterLimit = 100000;
int rounds = 1000;

// The chapter the keys are typed into: at the limit once every key is in.
QString bigChapter()
{
    const int size = chapterLimit - warmUp - rounds;
    QString text;
    while (text.size() < size)
        text += benchChapterText();
    text.truncate(size);
    return text;
}

// The author types on in the middle of the chapter: each keystroke adds one character at the caret.
struct Typing
{
    QString text;
    int caret = int(text.size() / 2);

    void keystroke()
    {
        text.insert(caret, QChar(0x5B57));
        ++caret;
    }
};

// What one keystroke's save cost the process beside its wall time: the CPU time of all its threads
// and how often a thread of it was switched out, by the scheduler (its slice was up) or by itself
// (it waited: for another thread, a lock or the disk).
struct KeyCost
{
    qint64 wall = 0;
    qint64 cpu = 0;
    long preempted = 0;
    long waited = 0;
};

// Each keystroke's cost goes to `costs` (null: the warm-up, kept nowhere).
QCoro::Task<> sessionRounds(ChapterSession &session, Typing &typing, int count, std::vector<KeyCost> *costs)
{
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        typing.keystroke();
        ArticleUpdate update;
        update.content = typing.text;
        update.words = int(typing.text.size());
        update.cursor = typing.caret;
        const ProcessUsage before = ProcessUsage::now();
        clock.start();
        auto saving = session.onArticleUpdate(std::move(update));
        co_await std::move(saving);
        const qint64 wall = clock.nsecsElapsed();
        const ProcessUsage after = ProcessUsage::now();
        if (costs) {
            costs->push_back({wall, after.cpu - before.cpu, after.preempted - before.preempted,
                after.waited - before.waited});
        }
    }
}

// The slowest 1 % of the session's keystrokes beside the median one: wall and CPU time, switches.
void reportSlowest(std::vector<KeyCost> costs)
{
    if (costs.empty())
        return;
    std::sort(costs.begin(), costs.end(), [](const KeyCost &a, const KeyCost &b) { return a.wall > b.wall; });
    const std::size_t slow = std::max<std::size_t>(1, costs.size() / 100);
    KeyCost sum;
    for (std::size_t i = 0; i < slow; ++i) {
        sum.wall += costs[i].wall;
        sum.cpu += costs[i].cpu;
        sum.preempted += costs[i].preempted;
        sum.waited += costs[i].waited;
    }
    const KeyCost &median = costs[costs.size() / 2];
    const auto ms = [](qint64 nanos) { return nanos / 1e6; };
    std::printf("keystrokes, the slowest %zu on average: wall %.2f ms, CPU of the process %.2f ms, "
                "%.1f switches by the scheduler, %.1f waits; the median one: wall %.2f, CPU %.2f ms, "
                "%ld and %ld\n",
        slow, ms(sum.wall) / double(slow), ms(sum.cpu) / double(slow), double(sum.preempted) / double(slow),
        double(sum.waited) / double(slow), ms(median.wall), ms(median.cpu), median.preempted, median.waited);
}

TaskValue attr(const AttrMarkPtr &mark, const QVariant &value)
{
    return message::fromAttr(*mark->documentAttr(value));
}

AttrMarkPtr markOf(const QString &key)
{
    for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(14)) {
        if (mark->key() == key)
            return mark;
    }
    return {};
}

QCoro::Task<std::vector<qint64>> engineRounds(
    ProcessUi &process, DocumentClient &record, Typing &typing, int count)
{
    std::vector<qint64> nanos;
    nanos.reserve(size_t(count));
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        typing.keystroke();
        const QString content = typing.text;
        clock.start();
        TaskValue values = TaskValue::array({attr(markOf("content"), content),
            attr(markOf("wordCount"), QVariant::fromValue<qint64>(content.size())),
            attr(markOf("updatedAt"), QVariant::fromValue<qint64>(1700000000000 + typing.caret))});
        TaskValue params = TaskValue::array({message::fromClient(record), std::move(values), "writer"});
        auto pending = process.executeTask(
            QStringLiteral("sync"), QStringLiteral("modifyDocument"), std::move(params));
        const TaskValue answer = co_await std::move(pending);
        record = message::toClient(answer);
        nanos.push_back(clock.nsecsElapsed());
    }
    co_return nanos;
}

// Lets the session sit idle as a pausing author does, past the pause and until the versions it held
// are stored: the milliseconds that took, or -1 when they were not stored within a few seconds more.
QCoro::Task<qint64> waitForPause(ChapterSession &session)
{
    QElapsedTimer idle;
    idle.start();
    const qint64 pause = ArticleSession::deferIdle.count() + 500;
    const qint64 limit = pause + 10000;
    while (idle.elapsed() < pause || !session.heldHistory().isEmpty() || session.isSaving()) {
        if (idle.elapsed() > limit)
            co_return -1;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    co_return idle.elapsed();
}

void report(const char *name, const std::vector<qint64> &nanos)
{
    const Percentiles p = percentiles(nanos);
    std::printf("%-56s p50 %8.1f us   p99 %8.1f us   (%zu saves)\n", name, p.p50, p.p99, nanos.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        rounds = std::max(block, QString::fromLocal8Bit(argv[1]).toInt() / block * block);
    BenchWorker worker(uid);
    ProcessUi &process = worker.process();

    const QString base = bigChapter();
    const auto [bookId, chapterId] = BenchWorker::bookWithChapter(base);
    ChapterManager chapters;
    DocumentClient other
        = benchWait(chapters.createNewChapter(bookId, 0, QStringLiteral("第二章"), base, false, base.size()),
            "the second chapter");

    EditController controller;
    WriteChapterParam param;
    param.bookId = bookId;
    param.chapterId = chapterId;
    WriterModel model(param, &controller);
    // Made as the open book makes it; the model owns it.
    auto *session = new ChapterSession(&model, param);
    benchWait(session->onBinding(), "the session's binding");

    std::printf("payload: one character typed into a chapter of %lld units, %lld with every key (limit %d)\n",
        static_cast<long long>(base.size()), static_cast<long long>(base.size() + warmUp + rounds),
        chapterLimit);
    Typing sessionTyping {base};
    Typing engineTyping {base};
    benchWait(sessionRounds(*session, sessionTyping, warmUp, nullptr), "the session's warm-up keys");
    benchWait(engineRounds(process, other, engineTyping, warmUp), "the engine's warm-up saves");
    std::vector<KeyCost> keyCosts;
    keyCosts.reserve(size_t(rounds));
    std::vector<qint64> engineTimes;
    for (int done = 0; done < rounds; done += block) {
        benchWait(sessionRounds(*session, sessionTyping, block, &keyCosts), "a block of the session's keys");
        const std::vector<qint64> plain
            = benchWait(engineRounds(process, other, engineTyping, block), "a block of the engine's saves");
        engineTimes.insert(engineTimes.end(), plain.begin(), plain.end());
    }
    // A save the session skipped would look fast: the stored row must hold the last keystroke.
    const std::optional<BookChapterPo> stored = chapters.getChapter(chapterId);
    if (!stored || stored->content != sessionTyping.text) {
        std::fprintf(stderr, "the saved row does not hold the last keystroke\n");
        return 1;
    }
    if (stored->content.size() > chapterLimit) {
        std::fprintf(stderr, "the chapter grew past the limit: %lld units\n",
            static_cast<long long>(stored->content.size()));
        return 1;
    }
    std::printf("saved row: %lld units, the text of the last keystroke\n",
        static_cast<long long>(stored->content.size()));
    // The versions were still kept while the saves ran, held until the author pauses: nothing asks
    // for them here, the pause alone writes them, and then the newest lies within the gate's 50 units.
    const qint64 waited = benchWait(waitForPause(*session), "the history's write at the pause");
    if (waited < 0) {
        std::fprintf(stderr, "the held history versions were not written at the pause\n");
        return 1;
    }
    const QList<ChapterHistory> versions
        = readChapterHistoryNow(chapters.getChapter(chapterId)->history.path);
    if (versions.isEmpty() || stored->content.size() - versions.first().source().size() >= 50) {
        std::fprintf(stderr, "the history did not keep the versions of the typing\n");
        return 1;
    }
    std::printf("history: newest version %lld units, stored %lld ms after the last keystroke\n",
        static_cast<long long>(versions.first().source().size()), static_cast<long long>(waited));
    const QString log = WriterDatabaseUi::db().dbPath() + QStringLiteral("-wal");
    const std::int64_t checkpoints = WriterDatabaseUi::db().database().backgroundCheckpoints();
    const std::int64_t synced = WriterDatabaseUi::db().database().backgroundLogSyncs();
    model.dispose();
    std::printf("write-ahead log: %lld KB at its longest, %lld checkpoints beside the saves, the log of "
                "%lld commits synced to the disk beside them\n",
        static_cast<long long>(QFileInfo(log).size() / 1024), static_cast<long long>(checkpoints),
        static_cast<long long>(synced));
    worker.finish();
    report("modifyDocument alone (baseline)", engineTimes);
    std::vector<qint64> sessionTimes;
    sessionTimes.reserve(keyCosts.size());
    for (const KeyCost &cost : keyCosts)
        sessionTimes.push_back(cost.wall);
    report("keystroke: session -> manager -> engine -> saved row", sessionTimes);
    reportSlowest(std::move(keyCosts));
    std::printf("session p99: %.2f ms (goal: under 5 ms)\n", percentiles(sessionTimes).p99 / 1000.0);
    return 0;
}
