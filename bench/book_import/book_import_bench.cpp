// (1) Importing a 5 MB GBK novel of 2,000 chapters into an account: the worker's whole import
// (decode, split, read every chapter, store the book, its volume and chapters through the sync
// engine), five times, the book deleted after each but the last, with the parse alone (split and read
// every chapter) timed beside it. Each import's CPU time (all threads of the process) and its peak
// resident memory growth are printed beside the file's size. Baseline: `iconv -f GBK -t UTF-8` of the
// same file plus a plain regex split of its lines into chapters. Goal: the import within 3x of the
// baseline (medians).
// (2) Exporting the same book to a text file. Baseline: the same text written with one QSaveFile.
// Goal: within 2x.
#include "bench/bench_figures.h"
#include "bench/bench_worker.h"
#include "module/book/import/decoder.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import/novel_parser.h"
#include "util/allocator_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 uid = 5;
constexpr int chapterCount = 2000;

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

// User and system time of every thread of the process so far.
double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Starts the process's peak resident size (VmHWM) over from its current one; false where the kernel
// does not allow it.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5") == 1;
}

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

Spread printSpread(const char *name, const std::vector<double> &values)
{
    const Spread figures = spread(values);
    std::printf("  %-35s %8.1f (%.1f-%.1f)\n", name, figures.median, figures.min, figures.max);
    return figures;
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

// The baseline of the import: the system's converter and a regex split of its output.
double iconvAndSplit(const QString &file, const QString &out)
{
    QElapsedTimer timer;
    timer.start();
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
    const double elapsed = ms(timer);
    if (chapters.size() != chapterCount)
        std::printf("baseline found %lld chapters\n", qlonglong(chapters.size()));
    return elapsed;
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

} // namespace

int main(int argc, char **argv)
{
    // As the program sets it.
    AllocatorSettings::apply();
    QCoreApplication app(argc, argv);
    BenchWorker worker(uid);
    BookImExport io(worker.process());

    const QString file = worker.path(QStringLiteral("长夜.txt"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(novel());
    }
    std::printf("payload: %lld bytes of GBK, %d chapters\n", qlonglong(QFileInfo(file).size()), chapterCount);

    // The machine is shared: the baseline, the parse and the import alternate, five runs each. Each
    // import but the last is followed by the book's deletion, so that each meets the same store.
    constexpr int rounds = 5;
    std::vector<double> baselines;
    std::vector<double> parses;
    std::vector<double> imports;
    std::vector<double> importCpus;
    std::vector<double> peakGrowths;
    bool peakKnown = true;
    qint64 bookId = 0;
    std::pair<qint64, qint64> stored;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        baselines.push_back(iconvAndSplit(file, worker.path(QStringLiteral("iconv.txt"))));
        parses.push_back(parseOnly(file));
        // What the baseline and the parse freed goes back first, so that the import's growth is its own.
        AllocatorSettings::giveBack();
        peakKnown = resetPeakResident() && peakKnown;
        const qint64 residentBefore = benchStatusKb("VmRSS:");
        const double cpuBefore = processCpuMs();
        timer.start();
        const QStringList names = QCoro::waitFor(io.importBook({file}));
        imports.push_back(ms(timer));
        importCpus.push_back(processCpuMs() - cpuBefore);
        peakGrowths.push_back(double(benchStatusKb("VmHWM:") - residentBefore) / 1024.0);
        bookId = bookNamed(names.value(0));
        stored = storedChapters(bookId);
        if (stored.first != chapterCount) {
            std::printf("the import stored %lld of %d chapters\n", qlonglong(stored.first), chapterCount);
            return 1;
        }
        if (round + 1 < rounds)
            QCoro::waitFor(BookManager().remove({bookId}));
    }
    std::printf("import, %d runs each, median (min-max) in ms; each import stored %lld chapters of %lld "
                "characters in all:\n",
        rounds, qlonglong(stored.first), qlonglong(stored.second));
    const Spread baseline = printSpread("iconv + regex split (baseline)", baselines);
    const Spread import = printSpread("import", imports);
    std::printf("  ratio of the medians %.2fx (goal <= 3x)\n", import.median / baseline.median);
    printSpread("import's CPU, all threads", importCpus);
    const Spread parse = printSpread("parse alone (split, read chapters)", parses);
    std::printf("  import after the scan's time        %8.1f (the import minus the parse; the import reads "
                "chapters while it stores, so this is not the store's own time)\n",
        import.median - parse.median);
    if (peakKnown) {
        const Spread peak = spread(peakGrowths);
        std::printf("  peak resident growth of an import   %8.1f MB (%.1f-%.1f) for a file of %.1f MB\n",
            peak.median, peak.min, peak.max, double(QFileInfo(file).size()) / (1024.0 * 1024.0));
    } else {
        std::printf("  peak resident growth of an import: unknown (the kernel does not reset VmHWM)\n");
    }

    timer.restart();
    const QString exported = QCoro::waitFor(io.exportBookToTxt(bookId, QStringLiteral("导出")));
    const double exporting = ms(timer);
    QFile written(exported);
    written.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(written.readAll());
    timer.restart();
    QSaveFile plain(worker.path(QStringLiteral("plain.txt")));
    plain.open(QIODevice::WriteOnly);
    plain.write(text.toUtf8());
    plain.commit();
    const double baselineWrite = ms(timer);
    std::printf("export: one QSaveFile write %.1f ms | export %.1f ms | ratio %.2fx (goal <= 2x)\n",
        baselineWrite, exporting, exporting / baselineWrite);
    worker.finish();
    return 0;
}
