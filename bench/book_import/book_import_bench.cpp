// (1) Importing a 5 MB GBK novel of 2,000 chapters: the worker's whole import (decode, split, read every
// chapter, store the book, its volume and chapters through the sync engine). Baseline: `iconv -f GBK
// -t UTF-8` of the same file plus a plain regex split of its lines into chapters. Both run once untimed,
// then five timed runs of each in alternation in this one process; before each timed import the book
// is deleted for good, as the author deletes it, and before each baseline the import's leftover work
// (the sync engine, the store's writes) is waited out; nothing else is done to the process between
// runs.
// Printed: the first import (into an empty account) on its own, then the median and spread of both
// sides, the ratio of the medians, the CPU time of each run (all threads of the process; the
// baseline's also its `iconv` child) and each run's peak resident growth (sampled every millisecond,
// both sides alike; the baseline's in-process only, without its `iconv` child) beside the file's
// size; the parse alone (split and read every chapter) is timed beside them. Goal: the import within
// 3x of the baseline (medians).
// (2) Exporting the same book to a text file, five times, alternating with the baseline: the same text
// written with one QSaveFile. Goal: within 2x (medians).
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "bench/bench_worker.h"
#include "bench/process_usage.h"
#include "module/book/book_manager.h"
#include "module/book/import/decoder.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import/novel_parser.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <source_location>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 uid = 5;
constexpr int chapterCount = 2000;
constexpr int rounds = 5;

QByteArray novel()
{
    QString text = QStringLiteral("《长夜》\n作者：某人\n");
    for (int i = 1; i <= chapterCount; ++i) {
        text += QStringLiteral("第%1章 夜色\n").arg(i);
        text += benchChapterText().left(1240) + QLatin1Char('\n');
    }
    return Decoder::encodeGbk(text);
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One timed run: wall time, CPU time (every thread of the process and its waited-for children, less
// the sampler's own) and the peak of the resident size above the one at its start.
struct Run
{
    double wallMs = 0;
    double cpuMs = 0;
    double peakGrowthMb = 0;
};

// Samples the process's resident size every millisecond on a thread of its own while a run goes on.
class RunMeter
{
public:
    RunMeter()
        : _statm(open("/proc/self/statm", O_RDONLY | O_CLOEXEC))
    {
        _usageBefore = ProcessUsage::now();
        _before = resident();
        _peak = _before;
        _sampler = std::thread([this] {
            while (!_stop.load(std::memory_order_relaxed)) {
                _peak = std::max(_peak.load(std::memory_order_relaxed), resident());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            timespec own {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
            _samplerCpuMs = double(own.tv_sec) * 1e3 + double(own.tv_nsec) / 1e6;
        });
        _timer.start();
    }
    ~RunMeter()
    {
        if (_sampler.joinable()) {
            _stop = true;
            _sampler.join();
        }
        if (_statm >= 0)
            close(_statm);
    }
    RunMeter(const RunMeter &) = delete;
    RunMeter &operator=(const RunMeter &) = delete;

    Run stop()
    {
        Run run;
        run.wallMs = ms(_timer);
        _stop = true;
        _sampler.join();
        const ProcessUsage usage = ProcessUsage::now();
        const qint64 cpu = usage.cpu - _usageBefore.cpu + usage.childrenCpu - _usageBefore.childrenCpu;
        run.cpuMs = double(cpu) / 1e6 - _samplerCpuMs;
        const qint64 peak = std::max(_peak.load(), resident());
        run.peakGrowthMb = double(peak - _before) / (1024.0 * 1024.0);
        return run;
    }

private:
    qint64 resident() const
    {
        char buffer[128];
        const ssize_t read = pread(_statm, buffer, sizeof buffer - 1, 0);
        if (read <= 0)
            return 0;
        buffer[read] = '\0';
        long long size = 0;
        long long pages = 0;
        if (std::sscanf(buffer, "%lld %lld", &size, &pages) != 2)
            return 0;
        return qint64(pages) * qint64(sysconf(_SC_PAGESIZE));
    }

    int _statm;
    ProcessUsage _usageBefore;
    qint64 _before = 0;
    std::atomic<qint64> _peak {0};
    std::atomic<bool> _stop {false};
    double _samplerCpuMs = 0;
    QElapsedTimer _timer;
    std::thread _sampler;
};

struct Spread
{
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// "name  median (min-max) unit" of the runs' figure, side by side for the two sides.
template<typename Figure>
std::pair<Spread, Spread> printSideBySide(const char *name, const char *unit, const std::vector<Run> &ours,
    const std::vector<Run> &baseline, Figure figure)
{
    std::vector<double> a;
    std::vector<double> b;
    for (const Run &run : ours)
        a.push_back(figure(run));
    for (const Run &run : baseline)
        b.push_back(figure(run));
    const Spread mine = spread(a);
    const Spread theirs = spread(b);
    std::printf("  %-24s %8.1f (%.1f-%.1f) %-3s | baseline %8.1f (%.1f-%.1f) %s\n", name, mine.median,
        mine.min, mine.max, unit, theirs.median, theirs.min, theirs.max, unit);
    return {mine, theirs};
}

qint64 bookNamed(const QString &name)
{
    auto statement = WriterDatabaseUi::db().database().prepare(
        QStringLiteral("SELECT `id` FROM `book` WHERE `name` = ?1"));
    statement.bind(1, name);
    return statement.step() ? statement.columnInt64(0) : 0;
}

// The chapters stored for the book, with the UTF-16 units of their texts.
std::pair<qint64, qint64> storedChapters(qint64 bookId)
{
    auto statement = WriterDatabaseUi::db().database().prepare(
        QStringLiteral("SELECT COUNT(*), TOTAL(LENGTH(`content`)) FROM `book_chapter` WHERE `bookId` = ?1"));
    statement.bind(1, static_cast<std::int64_t>(bookId));
    if (!statement.step())
        return {0, 0};
    return {statement.columnInt64(0), statement.columnInt64(1)};
}

// Waits until the work an import leaves behind is done, so the next baseline is not charged for it:
// the sync engine runs no sync (asked again until it says so; each answer is also a round-trip
// through the worker, behind what the import sent it) and the store's pending writes are out. The
// engine is asked through the manager bound to the benchmark's worker.
void settle(std::source_location where = std::source_location::current())
{
    QDeadlineTimer bound(benchWaitBound);
    while (benchWait(
        syncManager().isSyncing(), "the sync engine's answer whether it syncs", benchWaitBound, where)) {
        if (bound.hasExpired())
            benchGiveUp("the sync engine's end of its sync", "still syncing at the bound", where);
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec();
    }
    benchWait(kv().waitForWrites(), "the settings store's pending writes", benchWaitBound, where);
}

// The baseline of the import: the system's converter and a regex split of its output.
Run iconvAndSplit(const QString &file, const QString &out)
{
    RunMeter meter;
    QProcess iconv;
    iconv.setStandardOutputFile(out);
    iconv.start(QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    iconv.waitForFinished(-1);
    QFile converted(out);
    converted.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(converted.readAll());
    static const QRegularExpression heading(QStringLiteral("^第[0-9]+章.*$"));
    QList<QPair<QString, QString>> chapters;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (heading.match(line).hasMatch()) {
            chapters.append({line, QString()});
        } else if (!chapters.isEmpty()) {
            chapters.last().second += line;
            chapters.last().second += QLatin1Char('\n');
        }
    }
    const Run run = meter.stop();
    if (chapters.size() != chapterCount)
        std::printf("baseline found %lld chapters\n", qlonglong(chapters.size()));
    return run;
}

// The parse alone: split, then read every chapter's text.
double parseOnly(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    NovelParser parser(file);
    const ParseBook book = parser.parseBook();
    std::unique_ptr<QFile> reader = parser.openReader();
    qsizetype units = 0;
    for (const ParseVolume &volume : book._volumes) {
        for (const ParseChapter &chapter : volume._chapters)
            units += parser.getContent(*reader, chapter._start, chapter._end).size();
    }
    const double elapsed = ms(timer);
    if (units == 0)
        std::printf("the parse read nothing\n");
    return elapsed;
}

// One import; the book's id, or 0 when it did not store every chapter.
qint64 importOnce(BookImExport &io, const QString &file, Run &run, std::pair<qint64, qint64> &stored)
{
    RunMeter meter;
    const QStringList names = benchWait(io.importBook({file}), "the import");
    run = meter.stop();
    const qint64 bookId = bookNamed(names.value(0));
    stored = storedChapters(bookId);
    if (stored.first != chapterCount) {
        std::printf("the import stored %lld of %d chapters\n", qlonglong(stored.first), chapterCount);
        return 0;
    }
    return bookId;
}

Run exportOnce(BookImExport &io, qint64 bookId, QString &exported)
{
    RunMeter meter;
    exported = benchWait(io.exportBookToTxt(bookId, QStringLiteral("导出")), "the export");
    return meter.stop();
}

Run writeOnce(const QString &at, const QString &text)
{
    RunMeter meter;
    QSaveFile plain(at);
    plain.open(QIODevice::WriteOnly);
    plain.write(text.toUtf8());
    plain.commit();
    return meter.stop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchWorker worker(uid);
    BookImExport io(worker.process());

    const QString file = worker.path(QStringLiteral("长夜.txt"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(novel());
    }
    const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::printf("payload: %lld bytes (%.1f MB) of GBK, %d chapters\n", qlonglong(QFileInfo(file).size()),
        fileMb, chapterCount);

    // Each side once untimed, the import first (its figures are the first import's, into an empty
    // account, before any baseline ran), then five timed runs of each, alternating. Every timed import
    // meets an account whose earlier copy of the book was deleted for good.
    const QString iconvOut = worker.path(QStringLiteral("iconv.txt"));
    std::vector<Run> baselines;
    std::vector<Run> imports;
    std::vector<double> parses;
    std::pair<qint64, qint64> stored;
    qint64 bookId = 0;
    Run firstImport;
    bookId = importOnce(io, file, firstImport, stored);
    if (bookId == 0)
        return 1;
    settle();
    const Run firstBaseline = iconvAndSplit(file, iconvOut);
    parseOnly(file);
    for (int round = 0; round < rounds; ++round) {
        settle();
        baselines.push_back(iconvAndSplit(file, iconvOut));
        parses.push_back(parseOnly(file));
        // Right before the import, so that what the deletion leaves to do falls on the import's side.
        benchWait(BookManager().remove({bookId}), "the deletion of the imported book");
        Run import;
        bookId = importOnce(io, file, import, stored);
        if (bookId == 0)
            return 1;
        imports.push_back(import);
    }
    std::printf(
        "first import (empty account, untimed round): wall %.1f ms, CPU %.1f ms, peak resident growth "
        "%.1f MB | first baseline after it: wall %.1f ms, CPU %.1f ms, in-process peak resident growth "
        "%.1f MB\n",
        firstImport.wallMs, firstImport.cpuMs, firstImport.peakGrowthMb, firstBaseline.wallMs,
        firstBaseline.cpuMs, firstBaseline.peakGrowthMb);
    std::printf("import, %d timed runs of each side alternating, median (min-max); each import stored %lld "
                "chapters of %lld characters:\n",
        rounds, qlonglong(stored.first), qlonglong(stored.second));
    const auto [import, baseline]
        = printSideBySide("import wall", "ms", imports, baselines, [](const Run &run) { return run.wallMs; });
    std::printf("  ratio of the medians %.2fx (goal <= 3x; baseline: iconv + regex split)\n",
        import.median / baseline.median);
    const auto [importCpu, baselineCpu] = printSideBySide(
        "CPU, all threads", "ms", imports, baselines, [](const Run &run) { return run.cpuMs; });
    std::printf("  CPU ratio of the medians %.2fx\n", importCpu.median / baselineCpu.median);
    printSideBySide(
        "peak resident growth", "MB", imports, baselines, [](const Run &run) { return run.peakGrowthMb; });
    std::printf("  (the baseline's memory is in-process only: its iconv child's is not counted)\n");
    std::printf("  (for a file of %.1f MB)\n", fileMb);
    const Spread parse = spread(parses);
    std::printf(
        "  parse alone (split, read chapters) %.1f (%.1f-%.1f) ms; the import minus the parse %.1f ms "
        "(the import reads chapters while it stores, so this is not the store's own time)\n",
        parse.median, parse.min, parse.max, import.median - parse.median);

    std::vector<Run> exports;
    std::vector<Run> writes;
    QString exported;
    QByteArray bytes;
    for (int round = -1; round < rounds; ++round) {
        const Run exporting = exportOnce(io, bookId, exported);
        QFile written(exported);
        written.open(QIODevice::ReadOnly);
        bytes = written.readAll();
        const Run writing = writeOnce(worker.path(QStringLiteral("plain.txt")), QString::fromUtf8(bytes));
        if (round >= 0) {
            exports.push_back(exporting);
            writes.push_back(writing);
        }
    }
    std::printf(
        "export of %lld bytes (SHA-1 %s), %d timed runs of each side alternating, median (min-max):\n",
        qlonglong(bytes.size()),
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().constData(), rounds);
    const auto [exporting, writing]
        = printSideBySide("export wall", "ms", exports, writes, [](const Run &run) { return run.wallMs; });
    std::printf("  ratio of the medians %.2fx (goal <= 2x; baseline: one QSaveFile write of the same text)\n",
        exporting.median / writing.median);
    printSideBySide("CPU, all threads", "ms", exports, writes, [](const Run &run) { return run.cpuMs; });
    worker.finish();
    return 0;
}
