// The writing page's contents tree of a book with 5,000 chapters in 50 volumes: from the store's
// rows to the first painted frame of the panel, beside a plain QTreeView over a QStandardItemModel of
// the same rows (50 volume items with 100 chapter items each, the first volume expanded).
#include "bench/bench_book_rows.h"
#include "bench/bench_worker.h"
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "module/write/sync/writer_document_types.h"
#include "tool/storage/local_value_storage.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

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
        [](int) { return QString(); }, [](int i) { return std::int64_t((i - 1) / chaptersPerVolume + 1); });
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
        QCoro::waitFor(std::move(building));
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The contents read the book's rows as writer documents through the worker, as the program does
    // after start-up.
    WriterDocumentTypes::init();
    BenchWorker worker(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    worker.finish();
    benchmark::Shutdown();
    return 0;
}
