// The bookshelf with 500 books (50 of them in 10 groups): time to the first painted frame of the
// shelf's list and grid forms (the shelf query, the item model, the tile layout and one paint),
// against a plain QListView over a QStandardItemModel of the same rows.
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/bookshelf/book_grid_item.h"
#include "desktop/page/home/bookshelf/book_list_item.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "module/book/bookshelf_manager.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int bookCount = 500;
constexpr int groupCount = 10;
constexpr int groupedBooks = 50;
const QSize window(836, 697);

struct Shelf
{
    QTemporaryDir dir;

    Shelf()
    {
        WriterDatabaseUi::init(dir.path(), 1);
        SqliteDatabase &sql = WriterDatabaseUi::db().database();
        sql.exec(QStringLiteral("BEGIN"));
        for (int g = 1; g <= groupCount; ++g) {
            auto s = sql.prepare("INSERT INTO `book_group` VALUES (?1, ?2, ?3)");
            s.bind(1, std::int64_t(g))
                .bind(2, QStringLiteral("分组%1").arg(g))
                .bind(3, std::int64_t(g * 100));
            s.exec();
        }
        for (int i = 1; i <= bookCount; ++i) {
            const std::int64_t group = i <= groupedBooks ? (i - 1) % groupCount + 1 : 0;
            auto s = sql.prepare(
                "INSERT INTO `book` VALUES (?1, ?2, 0, ?3, '', '', '', 0, ?4, 0, 1700000000000)");
            s.bind(1, std::int64_t(i)).bind(2, group).bind(3, QStringLiteral("第%1本书").arg(i));
            s.bind(4, std::int64_t(1000 + i * 100));
            s.exec();
        }
        sql.exec(QStringLiteral("COMMIT"));
    }
    ~Shelf() { WriterDatabaseUi::closeAll(); }
};

Shelf &shelf()
{
    static Shelf instance;
    return instance;
}

template<typename Form, typename Delegate> void firstPaint(benchmark::State &state)
{
    shelf();
    CoverCache covers;
    for (auto _ : state) {
        BookshelfItemModel model;
        model.setItems(bookshelfManager().getBookshelfVos());
        ShelfItemView view([](double width) { return Form::tileLayout(width); });
        auto *delegate = new Delegate(&covers, &view);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(window);
        view.relayoutTiles();
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_ShelfListFirstPaint(benchmark::State &state)
{
    firstPaint<BookshelfListView, BookListItem>(state);
}
BENCHMARK(BM_ShelfListFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ShelfGridFirstPaint(benchmark::State &state)
{
    firstPaint<BookshelfGridView, BookGridItem>(state);
}
BENCHMARK(BM_ShelfGridFirstPaint)->Unit(benchmark::kMillisecond);

// The baseline: the same rows (names and word texts) already in memory, in a plain list.
void BM_PlainListFirstPaint(benchmark::State &state)
{
    shelf();
    const QList<BookshelfVoPtr> rows = bookshelfManager().getBookshelfVos();
    for (auto _ : state) {
        QListView view;
        auto *model = new QStandardItemModel(&view);
        for (const BookshelfVoPtr &row : rows) {
            if (const auto *book = dynamic_cast<const BookshelfBookVo *>(row.get()))
                model->appendRow(new QStandardItem(book->name + QLatin1Char(' ') + book->words));
            else if (const auto *group = dynamic_cast<const BookshelfGroupVo *>(row.get()))
                model->appendRow(new QStandardItem(group->name));
        }
        view.setModel(model);
        view.resize(window);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_PlainListFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
