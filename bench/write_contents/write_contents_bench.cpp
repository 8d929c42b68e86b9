// The writing page's contents tree of a book with 5,000 chapters of 2,560 units each in 50 volumes:
// from the store's rows to the first painted frame of the panel, beside a plain QTreeView over a
// QStandardItemModel of the same rows (50 volume items with 100 chapter items each, the first volume
// expanded). Then the contents query alone, as the store answers it, beside the same query made to
// read the chapter rows, as it did before the covering index: what listing the rows costs when each
// row's text lies before the listed columns.
#include "bench/bench_book_rows.h"
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "bench/bench_worker.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "module/write/sync/writer_document_types.h"
#include "tool/storage/local_value_storage.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int volumeCount = 50;
constexpr int chaptersPerVolume = 100;
const QSize panelSize(280, 729);

// The book's rows, written once into the database the worker opened.
void ensureBook()
{
    static bool written = false;
    if (written)
        return;
    written = true;
    insertBookRows(
        WriterDatabaseUi::db().database(), volumeCount, volumeCount * chaptersPerVolume,
        [](int i) { return benchChapterText(QString::number(i)); },
        [](int i) { return std::int64_t((i - 1) / chaptersPerVolume + 1); });
}

void ContentsTreeFirstPaint(benchmark::State &state)
{
    ensureBook();
    for (auto _ : state) {
        // The chapter being written sits in the first volume, which opens for it.
        ChapterContentsView panel(1, false, [] { return std::int64_t(1001); });
        panel.resize(panelSize);
        ChapterContentsViewVm *vm = static_cast<ChapterContentsViewVm *>(panel.baseVm());
        auto building = vm->contents()->refresh();
        benchWait(std::move(building), "the contents");
        if (vm->contents()->contents().size() != volumeCount + chaptersPerVolume + 2)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(panel.grab());
    }
}
BENCHMARK(ContentsTreeFirstPaint)->Unit(benchmark::kMillisecond);

void PlainTreeFirstPaint(benchmark::State &state)
{
    ensureBook();
    for (auto _ : state) {
        // The same rows read the same way, into the plain model.
        SqliteDatabase &sql = WriterDatabaseUi::db().database();
        QTreeView view;
        auto *model = new QStandardItemModel(&view);
        QHash<std::int64_t, QStandardItem *> volumes;
        auto vs = sql.prepare("SELECT `id`, `name` FROM `book_volume` WHERE `bookId` = 1 ORDER BY `sort`");
        while (vs.step()) {
            auto *item = new QStandardItem(vs.columnText(1));
            volumes.insert(vs.columnInt64(0), item);
            model->appendRow(item);
        }
        auto cs = sql.prepare(
            "SELECT `id`, `volumeId`, `title`, `wordCount` FROM `book_chapter` WHERE `bookId` = 1 "
            "ORDER BY `sort`");
        while (cs.step()) {
            auto *item = new QStandardItem(cs.columnText(2));
            item->setData(qint64(cs.columnInt64(3)), Qt::UserRole);
            volumes.value(cs.columnInt64(1))->appendRow(item);
        }
        view.setUniformRowHeights(true);
        view.setModel(model);
        view.expand(model->index(0, 0));
        view.resize(panelSize);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(PlainTreeFirstPaint)->Unit(benchmark::kMillisecond);

// Steps through the rows of the contents query, reading the listed columns.
int listRows(const QString &query)
{
    SqliteDatabase &sql = WriterDatabaseUi::db().database();
    auto rows = sql.prepare(query);
    rows.bind(1, std::int64_t(1));
    int count = 0;
    while (rows.step()) {
        benchmark::DoNotOptimize(rows.columnText(3));
        benchmark::DoNotOptimize(rows.columnInt64(4));
        ++count;
    }
    return count;
}

void ContentsRowsFromIndex(benchmark::State &state)
{
    ensureBook();
    const QString query = ChapterDao::contentsQuery(true);
    for (auto _ : state) {
        if (listRows(query) != volumeCount * chaptersPerVolume)
            state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = volumeCount * chaptersPerVolume;
}
BENCHMARK(ContentsRowsFromIndex)->Unit(benchmark::kMillisecond);

// Baseline: the plan of the files before the covering index, through the book's index to each row.
void ContentsRowsFromTable(benchmark::State &state)
{
    ensureBook();
    QString query = ChapterDao::contentsQuery(true);
    query.replace(QStringLiteral("FROM `book_chapter` c"),
        QStringLiteral("FROM `book_chapter` c INDEXED BY `book_chapter_bookId_trashedAt_index`"));
    for (auto _ : state) {
        if (listRows(query) != volumeCount * chaptersPerVolume)
            state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = volumeCount * chaptersPerVolume;
}
BENCHMARK(ContentsRowsFromTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The contents read the book's rows as writer documents through the worker, as the program does
    // after start-up.
    WriterDocumentTypes::init();
    BenchWorker worker(1);
    ensureBook();
    const QString file = WriterDatabaseUi::db().dbPath();
    std::printf("book: %d volumes, %d chapters of %lld units each; writer database and its log %lld KB\n",
        volumeCount, volumeCount * chaptersPerVolume,
        static_cast<long long>(benchChapterText(QStringLiteral("1")).size()),
        static_cast<long long>(
            (QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size()) / 1024));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    worker.finish();
    benchmark::Shutdown();
    return 0;
}
