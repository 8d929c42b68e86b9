// Applying a change package of another device that modified 1,000 chapters (a new 5 KB text each,
// travelling as a patch against the copy both devices hold, with its word count and time): the
// worker reads the package, rebuilds every text from its base copy, reads the local rows under the
// engine lock, writes the 1,000 document rows and chapter rows in one UI-thread task and
// transaction, puts the new base copies in place and moves the local sequence.
// Baseline: the same 2,000 rows updated in one bare SQLite transaction on the UI thread with texts of
// the same size and as new to the rows, and the same number of base copies written as files. The
// two alternate, package after package, so that both meet the same load of the machine; prints the
// median and the slowest of each and their ratio (goal: applying takes at most twice the baseline).
// The engine gives the memory it kept for the packages back once none followed for a while: the
// resident size is printed after the packages, after that give-back and after one of the whole
// process. Then the less favourable case: lone packages, each applied after the engine gave its kept
// memory back, beside the baseline written after the same give-back, wall and CPU time.
#include "bench/bench_figures.h"
#include "bench/bench_worker.h"
#include "bench/process_usage.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "entity/po/file_value.h"
#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/file/dat_encoder.h"
#include "entity/sync/trash/diff_base_file.h"
#include "module/write/sync/work/writer_sync.h"
#include "module/write/sync/writer_document_types.h"
#include "util/allocator_settings.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t uid = 5;
constexpr int chapters = 1000;
// Packages applied (and baselines written) unless the first argument says how many.
int rounds = 7;
// Lone packages, each after the engine's give-back (about two seconds each).
constexpr int loneRounds = 5;

AttrMarkPtr markFor(int type, const char *key)
{
    for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type)) {
        if (mark->key() == QLatin1String(key))
            return mark;
    }
    std::fprintf(stderr, "no attribute %s\n", key);
    std::exit(1);
}

QVariant n(qint64 value)
{
    return QVariant::fromValue(value);
}

// The other device: its documents and base copies, and the packages it writes.
struct Author
{
    QString folder;
    QString deviceId = QString(32, QLatin1Char('a'));
    QList<DocumentClient> records;
    QList<QList<DocumentAttrPtr>> values;

    QString package(std::int64_t sequence, bool creating)
    {
        const QString file = folder + QStringLiteral("/%1").arg(sequence);
        DatEncoder encoder(deviceId, file, sequence, false);
        QList<DocumentClient *> documents;
        for (DocumentClient &record : records) {
            record.change = creating ? -1
                                     : (markFor(14, "content")->mask() | markFor(14, "wordCount")->mask()
                                         | markFor(14, "updatedAt")->mask());
            record.chain = DocSyncUtil::makeChain(record.chain, sequence, record.change);
            documents.append(&record);
        }
        encoder.encodeUpdateRegion(folder + QStringLiteral("/diff"), documents, values);
        encoder.finishEncode();
        DiffBaseFile::commitStagedDiffFile(folder + QStringLiteral("/diff"), encoder.stagedFiles());
        return file;
    }
};

template<typename T> struct Outcome
{
    std::atomic<bool> done = false;
    T result {};
    std::exception_ptr error;
};

template<typename T> QCoro::Task<> drive(std::function<QCoro::Task<T>()> job, Outcome<T> *outcome)
{
    try {
        auto running = job();
        outcome->result = co_await std::move(running);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    QMetaObject::invokeMethod(
        qApp, [] {}, Qt::QueuedConnection);
}

// Runs the job on the worker and lets the UI thread answer its tasks meanwhile.
template<typename T> T onWorker(ProcessUi &process, std::function<QCoro::Task<T>()> job)
{
    Outcome<T> outcome;
    QMetaObject::invokeMethod(
        QAbstractEventDispatcher::instance(process.workerThread()),
        [job, &outcome] { drive<T>(job, &outcome); }, Qt::QueuedConnection);
    while (!outcome.done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return outcome.result;
}

std::int64_t applyOnWorker(ProcessUi &process, const QString &file)
{
    return onWorker<std::int64_t>(process, [file]() -> QCoro::Task<std::int64_t> {
        DocSyncClient &engine = WriterSync::instance().engine();
        auto reading = engine.getClientSequence();
        const std::int64_t local = co_await std::move(reading);
        auto applying = engine.applyDatFile(local, file);
        const std::int64_t sequence = co_await std::move(applying);
        co_return sequence;
    });
}

// How often the engine has given back the memory it kept for packages.
int memoryGiveBacks(ProcessUi &process)
{
    return onWorker<int>(
        process, []() -> QCoro::Task<int> { co_return WriterSync::instance().engine().memoryGiveBacks(); });
}

// Waits until the engine has given back the memory it kept for the packages applied since it had
// given it back `before` times.
void waitForGiveBack(ProcessUi &process, int before)
{
    onWorker<int>(process, [before]() -> QCoro::Task<int> {
        DocSyncClient &engine = WriterSync::instance().engine();
        while (engine.memoryGiveBacks() == before) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(50));
            co_await std::move(pause);
        }
        co_return engine.memoryGiveBacks();
    });
}

// The same rows and base copies written directly.
void writeDirectly(
    const QList<std::int64_t> &ids, const QStringList &texts, const QString &baseFolder, int round)
{
    SqliteDatabase &db = WriterDatabaseUi::db().database();
    {
        SqliteTransaction transaction(db);
        SqliteStatement document
            = db.prepare(QStringLiteral("UPDATE `document` SET `chain` = ?1, `size` = `size` + ?2, `changed` "
                                        "= `changed` + 1 WHERE `id` = ?3"));
        SqliteStatement chapter = db.prepare(QStringLiteral(
            "UPDATE `book_chapter` SET `content` = ?1, `wordCount` = ?2, `updatedAt` = ?3 WHERE `id` = ?4"));
        for (qsizetype i = 0; i < ids.size(); ++i) {
            document.reset();
            document.bind(1, QStringLiteral("1:-1,%1:14").arg(round));
            document.bind(2, QVariant::fromValue<qint64>(texts[i].size()));
            document.bind(3, QVariant::fromValue<qint64>(ids[i]));
            document.exec();
            chapter.reset();
            chapter.bind(1, texts[i]);
            chapter.bind(2, QVariant::fromValue<qint64>(texts[i].size()));
            // A time of its own as well: the package's time of this round is in the rows already,
            // and rewriting it would leave the record's last page as it was.
            chapter.bind(3, QVariant::fromValue<qint64>(1600000000000 + round));
            chapter.bind(4, QVariant::fromValue<qint64>(ids[i]));
            chapter.exec();
        }
        transaction.commit();
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // A new file in place of the old one: an overwrite in place would make the file system
        // write it out at once.
        QFile::remove(baseFolder + QStringLiteral("/%1").arg(i));
        QFile out(baseFolder + QStringLiteral("/%1").arg(i));
        out.open(QIODevice::WriteOnly);
        out.write(texts[i].toUtf8());
    }
}

// Wall, CPU (every thread), system CPU and minor page faults of each run of one kind. Unlike the
// wall time, the CPU figures do not depend on how busy the machine is.
struct Runs
{
    std::vector<qint64> wall;
    std::vector<qint64> cpu;
    std::vector<qint64> systemCpu;
    std::vector<qint64> faults;

    template<typename Work> void measure(Work &&work)
    {
        const ProcessUsage before = ProcessUsage::now();
        QElapsedTimer clock;
        clock.start();
        work();
        wall.push_back(clock.nsecsElapsed());
        const ProcessUsage after = ProcessUsage::now();
        cpu.push_back(after.cpu - before.cpu);
        systemCpu.push_back(after.systemCpu - before.systemCpu);
        faults.push_back(after.faults - before.faults);
    }
};

// Prints the median and slowest wall time and the median CPU time of a list of runs; answers the two
// medians in microseconds.
std::pair<double, double> printWallAndCpu(const char *name, const Runs &runs)
{
    const Percentiles times = percentiles(runs.wall);
    const double cpuMedian = percentiles(runs.cpu).p50;
    std::printf("%-43s median %9.1f ms   slowest %9.1f ms   CPU median %7.1f ms\n", name, times.p50 / 1000.0,
        times.p99 / 1000.0, cpuMedian / 1000.0);
    return {times.p50, cpuMedian};
}

void printFaults(const char *name, const Runs &runs)
{
    std::printf("  %s: page faults median %.0f, system CPU median %.1f ms\n", name,
        percentiles(runs.faults).p50 * 1000.0, percentiles(runs.systemCpu).p50 / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    // As the program sets it.
    AllocatorSettings::apply();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        rounds = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    WriterDocumentTypes::init();
    BenchWorker worker(uid);
    ProcessUi &process = worker.process();

    Author author;
    author.folder = worker.path(QStringLiteral("deviceA"));
    QDir().mkpath(author.folder);
    for (int i = 0; i < chapters; ++i) {
        QList<DocumentAttrPtr> attrs;
        QVariantMap row {{"bookId", QString()}, {"volumeId", QString()},
            {"title", QStringLiteral("第%1章").arg(i)}, {"content", benchChapterText(QString::number(i))},
            {"wordCount", n(2560)}, {"sort", n(100 * i)}, {"trashedAt", n(0)}, {"createdAt", n(1)},
            {"updatedAt", n(1)}, {"inputCursor", n(-1)}, {"history", QVariant::fromValue(FileValue {})}};
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(14))
            attrs.append(mark->documentAttr(row.value(mark->key())));
        author.records.append(DocumentSpecialClient::create(14, 4, attrs));
        author.values.append(attrs);
    }
    applyOnWorker(process, author.package(1, true));
    // From here on each package carries the three changed values of every chapter.
    for (QList<DocumentAttrPtr> &attrs : author.values) {
        QList<DocumentAttrPtr> changed;
        for (const DocumentAttrPtr &attr : attrs) {
            const QString &key = attr->mark()->key();
            if (key == QLatin1String("content") || key == QLatin1String("wordCount")
                || key == QLatin1String("updatedAt"))
                changed.append(attr);
        }
        attrs = changed;
    }
    QList<std::int64_t> ids;
    {
        SqliteStatement statement = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("SELECT id FROM book_chapter ORDER BY id"));
        while (statement.step())
            ids.append(statement.columnInt64(0));
    }
    const QString baseFolder = worker.path(QStringLiteral("direct"));
    QDir().mkpath(baseFolder);

    const qint64 residentBefore = benchStatusKb("VmRSS:");
    Runs applying;
    Runs direct;
    qint64 packageBytes = 0;
    int giveBacksBefore = 0;
    // The baseline writes texts of its own, as far from the stored ones as the package's are:
    // rewriting the very bytes a row already holds costs SQLite no page writes at all.
    const auto prepare = [&](int round) {
        QStringList texts;
        for (qsizetype i = 0; i < author.values.size(); ++i) {
            const QString text = benchChapterText(QStringLiteral("%1-%2").arg(round).arg(i));
            texts.append(benchChapterText(QStringLiteral("%1+%2").arg(round).arg(i)));
            author.values[i] = {markFor(14, "content")->documentAttr(text),
                markFor(14, "wordCount")->documentAttr(n(text.size())),
                markFor(14, "updatedAt")->documentAttr(n(1700000000000 + round))};
        }
        const QString file = author.package(round, false);
        packageBytes = QFileInfo(file).size();
        return std::pair {file, texts};
    };
    const auto apply = [&](int round, const QString &file, Runs &runs) {
        runs.measure([&] {
            if (applyOnWorker(process, file) != round) {
                std::fprintf(stderr, "package %d not applied\n", round);
                std::exit(1);
            }
        });
    };
    const auto writeBaseline = [&](int round, const QStringList &texts, Runs &runs) {
        runs.measure([&] { writeDirectly(ids, texts, baseFolder, round); });
    };
    for (int round = 2; round < rounds + 2; ++round) {
        const auto [file, texts] = prepare(round);
        apply(round, file, applying);
        // Read just after the package: its give-back waits a while yet.
        giveBacksBefore = memoryGiveBacks(process);
        writeBaseline(round, texts, direct);
    }
    const qint64 residentAfter = benchStatusKb("VmRSS:");
    waitForGiveBack(process, giveBacksBefore);
    const qint64 residentIdle = benchStatusKb("VmRSS:");
    AllocatorSettings::giveBack();
    const qint64 residentGivenBack = benchStatusKb("VmRSS:");

    // Lone packages: each meets the memory as the engine left it after its give-back, and so does
    // each baseline, written after the same give-back.
    Runs loneApplying;
    Runs loneDirect;
    std::vector<qint64> residentLone;
    for (int round = rounds + 2; round < rounds + 2 + loneRounds; ++round) {
        const auto [file, texts] = prepare(round);
        apply(round, file, loneApplying);
        waitForGiveBack(process, memoryGiveBacks(process));
        residentLone.push_back(benchStatusKb("VmRSS:"));
        writeBaseline(round, texts, loneDirect);
        AllocatorSettings::giveBack();
    }

    const Percentiles applied = percentiles(applying.wall);
    const Percentiles bare = percentiles(direct.wall);
    std::printf("package: %d chapters of %d units, %lld bytes of patches; %d base copies of the baseline\n",
        chapters, int(benchChapterText().size()), static_cast<long long>(packageBytes), chapters);
    std::printf("apply a package of %d modified chapters   median %9.1f ms   slowest %9.1f ms\n", chapters,
        applied.p50 / 1000.0, applied.p99 / 1000.0);
    std::printf("the same rows and files written directly  median %9.1f ms   slowest %9.1f ms\n",
        bare.p50 / 1000.0, bare.p99 / 1000.0);
    std::printf("ratio of the medians %.2f (goal <= 2)   %d packages\n", applied.p50 / bare.p50, rounds);
    const Percentiles applyCpu = percentiles(applying.cpu);
    const Percentiles bareCpu = percentiles(direct.cpu);
    std::printf("CPU of all threads: apply median %.1f ms, directly %.1f ms, ratio %.2f\n",
        applyCpu.p50 / 1000.0, bareCpu.p50 / 1000.0, applyCpu.p50 / bareCpu.p50);
    printFaults("apply", applying);
    printFaults("directly", direct);
    std::printf("resident memory before the packages %lld kB, after them %lld kB, after the engine's "
                "give-back %lld kB, after giving all free memory back %lld kB\n",
        static_cast<long long>(residentBefore), static_cast<long long>(residentAfter),
        static_cast<long long>(residentIdle), static_cast<long long>(residentGivenBack));
    std::printf("lone packages, each after the engine gave its kept memory back (%d, the baseline after the "
                "same give-back):\n",
        loneRounds);
    const auto [lone, loneCpu] = printWallAndCpu("apply a lone package", loneApplying);
    const auto [loneBare, loneBareCpu]
        = printWallAndCpu("the same rows and files written directly", loneDirect);
    std::printf(
        "ratio of the medians %.2f, of the CPU %.2f (goal <= 2)\n", lone / loneBare, loneCpu / loneBareCpu);
    printFaults("apply a lone package", loneApplying);
    printFaults("directly", loneDirect);
    std::sort(residentLone.begin(), residentLone.end());
    std::printf("resident memory after each lone package's give-back: median %lld kB\n",
        static_cast<long long>(residentLone[residentLone.size() / 2]));
    worker.finish();
    return 0;
}
