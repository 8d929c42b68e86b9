// The bookshelf with 500 books (50 of them in 10 groups), each with its own cover picture (600x800
// JPEG): time to the first frame of the shelf's list and grid forms that shows the covers (the shelf
// query, the item model, the tile layout, the first paint, the covers of the visible tiles decoded
// off the UI thread at their drawn size, and the repaint that shows them), against a plain
// QListView over a QStandardItemModel of the same rows whose visible rows get the same pictures
// decoded at the same size as icons, on the UI thread, then painted.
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
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int bookCount = 500;
constexpr int groupCount = 10;
constexpr int groupedBooks = 50;
const QSize window(836, 697);

// A cover as an author uploads one: a 600x800 JPEG with a gradient, shapes and a title.
QByteArray coverPicture(int i)
{
    QImage image(600, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 800);
    gradient.setColorAt(0, QColor::fromHsv(i * 37 % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv(i * 53 % 360, 200, 80));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    for (int c = 0; c < 12; ++c) {
        painter.setBrush(QColor::fromHsv((i * 11 + c * 29) % 360, 120, 240, 120));
        painter.drawEllipse(QPoint((c * 97 + i * 13) % 600, (c * 151 + i * 7) % 800), 40 + c * 9, 40 + c * 9);
    }
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(40, 80, -40, -80), Qt::AlignHCenter | Qt::TextWordWrap,
        QStringLiteral("第%1本书").arg(i));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Shelf
{
    QTemporaryDir dir;
    qint64 coverBytes = 0;

    QString coverPath(int i) const { return dir.filePath(QStringLiteral("cover%1.jpg").arg(i)); }

    Shelf()
    {
        for (int i = 1; i <= bookCount; ++i) {
            QFile file(coverPath(i));
            file.open(QIODevice::WriteOnly);
            coverBytes += file.write(coverPicture(i));
        }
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
                "INSERT INTO `book` VALUES (?1, ?2, 0, ?3, ?5, '', '', 0, ?4, 0, 1700000000000)");
            s.bind(1, std::int64_t(i)).bind(2, group).bind(3, QStringLiteral("第%1本书").arg(i));
            s.bind(4, std::int64_t(1000 + i * 100)).bind(5, coverPath(i));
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

// One form of the shelf as the page builds it, on a new cover cache: its covers are decoded anew.
template<typename Form, typename Delegate> struct ShelfForm
{
    CoverCache covers;
    BookshelfItemModel model;
    ShelfItemView view {[](double width) { return Form::tileLayout(width); }};

    ShelfForm()
    {
        model.setItems(bookshelfManager().getBookshelfVos());
        view.setItemDelegate(new Delegate(&covers, &view));
        view.setModel(&model);
        QObject::connect(&covers, &CoverCache::coverReady, view.viewport(), qOverload<>(&QWidget::update));
        view.resize(window);
        view.relayoutTiles();
    }

    // The first frame, which asks for the visible covers; their number.
    qsizetype paintFirstFrame()
    {
        benchmark::DoNotOptimize(view.grab());
        return covers.pending();
    }

    // Runs the event loop until every cover asked for is decoded; false when they are not within
    // 30 s.
    bool waitForCovers()
    {
        QDeadlineTimer deadline(30000);
        while (covers.pending() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return covers.pending() == 0;
    }
};

// The covers the list form's first frame shows: the baseline decodes as many.
qsizetype listFormCovers()
{
    static const qsizetype count = [] {
        shelf();
        ShelfForm<BookshelfListView, BookListItem> form;
        const qsizetype asked = form.paintFirstFrame();
        form.waitForCovers();
        return asked;
    }();
    return count;
}

template<typename Form, typename Delegate> void firstPaint(benchmark::State &state)
{
    const Shelf &books = shelf();
    qsizetype decoded = 0;
    for (auto _ : state) {
        ShelfForm<Form, Delegate> form;
        // The first frame asks for the visible covers; the next one shows them.
        decoded = form.paintFirstFrame();
        if (!form.waitForCovers()) {
            state.SkipWithError("covers not decoded within 30 s");
            return;
        }
        benchmark::DoNotOptimize(form.view.grab());
    }
    state.counters["rows"] = double(bookshelfManager().getBookshelfVos().size());
    state.counters["covers_decoded"] = double(decoded);
    state.counters["cover_file_kb"] = double(books.coverBytes) / bookCount / 1024.0;
}

void BM_ShelfListFirstPaint(benchmark::State &state)
{
    firstPaint<BookshelfListView, BookListItem>(state);
}
BENCHMARK(BM_ShelfListFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShelfGridFirstPaint(benchmark::State &state)
{
    firstPaint<BookshelfGridView, BookGridItem>(state);
}
BENCHMARK(BM_ShelfGridFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture decoded at the size, scaled to cover it and cropped, on the calling thread.
QPixmap plainCover(const QString &path, QSize size)
{
    QImageReader reader(path);
    reader.setScaledSize(reader.size().scaled(size, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    return QPixmap::fromImage(image.copy(
        QRect(QPoint((image.width() - size.width()) / 2, (image.height() - size.height()) / 2), size)));
}

// The baseline: the same rows (names and word texts) already in memory, in a plain list whose
// first books get their covers as icons of the list form's cover size (78x104), as many as the list
// form decoded for its first frame.
void BM_PlainListFirstPaint(benchmark::State &state)
{
    const qsizetype covered = listFormCovers();
    const QList<BookshelfVoPtr> rows = bookshelfManager().getBookshelfVos();
    const QSize iconSize(78, 104);
    qsizetype decoded = 0;
    for (auto _ : state) {
        QListView view;
        view.setIconSize(iconSize);
        auto *model = new QStandardItemModel(&view);
        QStringList covers;
        for (const BookshelfVoPtr &row : rows) {
            if (const auto *book = dynamic_cast<const BookshelfBookVo *>(row.get())) {
                model->appendRow(new QStandardItem(book->name + QLatin1Char(' ') + book->words));
                covers.append(book->cover.path);
            } else if (const auto *group = dynamic_cast<const BookshelfGroupVo *>(row.get())) {
                model->appendRow(new QStandardItem(group->name));
                covers.append(QString());
            }
        }
        view.setModel(model);
        view.resize(window);
        decoded = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (covers.at(r).isEmpty() || decoded == covered)
                continue;
            model->item(r)->setIcon(plainCover(covers.at(r), iconSize));
            ++decoded;
        }
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["rows"] = double(rows.size());
    state.counters["covers_decoded"] = double(decoded);
}
BENCHMARK(BM_PlainListFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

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
