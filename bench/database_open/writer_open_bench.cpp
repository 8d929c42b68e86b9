// Opening a writer database of about 15 MB (3,000 chapters of about 5 KB) as a start does: with the
// check of every page (PRAGMA quick_check) against the same open without it, the baseline
// "OpenUnchecked". Each with the file's pages already in the system's cache ("warm") and dropped from
// it before every open ("cold", as after a reboot).
#include "bench/bench_book_rows.h"
#include "bench/run_benchmarks.h"
#include "data/database/writer/writer_database_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int chapterCount = 3000;

// The database, made once for every benchmark of the run.
const QString &databasePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = WriterDatabaseUi::pathFor(dir.path(), 1);
        {
            WriterDatabaseUi db(dir.path(), 1);
            insertBookRows(
                db.database(), 10, chapterCount,
                [](int i) { return QString::number(i) + QString(1700, QChar(0x5B57)); },
                [](int i) { return std::int64_t(1 + (i - 1) / 300); });
        } // closing folds the log back into the file
        return file;
    }();
    return path;
}

// Drops the file's pages from the system's cache, so that the open reads them from the disk.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void open(benchmark::State &state, bool check, bool cold)
{
    const QString path = databasePath();
    SqliteOpenOptions options = WriterDatabaseUi::openOptions(WriterMigrations::steps(), nullptr);
    options.quickCheck = check;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromCache(path);
            state.ResumeTiming();
        }
        SqliteDatabase db(path, options);
        benchmark::DoNotOptimize(db.isOpen());
    }
    state.counters["db_mb"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

void OpenUnchecked(benchmark::State &state)
{
    open(state, false, state.range(0) != 0);
}

void OpenChecked(benchmark::State &state)
{
    open(state, true, state.range(0) != 0);
}

} // namespace

BENCHMARK(OpenUnchecked)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(OpenChecked)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
