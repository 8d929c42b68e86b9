// The sortable grid and the book preview's contents list with 5,000 items, beside a plain QListView
// over a QStandardItemModel of the same items: build and first paint, and one drag reorder.
#include "widget/grid/sortable_grid_view.h"
#include "widget/list/book_preview_contents_view.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

namespace {

// Two kinds of benchmark share one list of names and one window size. The build ones make the
// widget anew in the timed loop, so construction, layout, painting and destruction all count. The
// last two build their view once before the loop and time only what each round does to it.
// Painting is forced with grab(), which renders synchronously, so no event loop has to run. The
// benchmarks create widgets, so main needs a QApplication standing before it runs them.
constexpr int kItems = 5000;
const QSize kWindow(1036, 729);

QList<QString> names()
{
    QList<QString> list;
    for (int i = 0; i < kItems; ++i)
        list << QStringLiteral("第%1本书").arg(i + 1);
    return list;
}

// Returns a model without a parent. Callers parent it to their view, because setModel does not
// take ownership; the items belong to the model once appended.
QStandardItemModel *plainModel(const QList<QString> &items)
{
    auto *model = new QStandardItemModel;
    for (const QString &text : items)
        model->appendRow(new QStandardItem(text));
    return model;
}

void paintCell(QPainter &painter, const QRectF &cell, const QString &text)
{
    // The bottom 40 pixels stay free for the caption, which starts 36 above the edge: a cell 200
    // high is filled from 0 to 160 and its text begins at 164.
    painter.fillRect(cell.adjusted(0, 0, 0, -40), QColor(0xFF6F8FB5));
    painter.drawText(cell.adjusted(0, cell.height() - 36, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

void send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // sendEvent delivers before it returns, so the event can live on the stack.
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_GridBuildAndPaint(benchmark::State &state)
{
    const QList<QString> source = names();
    for (auto _ : state) {
        // The paint lambda holds this list by reference, so it is declared before the grid and
        // destroyed after it.
        QList<QString> items = source;
        SortableGridView<QString> grid(
            items, [&items](QPainter &p, const QRectF &cell, int i) { paintCell(p, cell, items.at(i)); }, {},
            138.0 / 243);
        grid.resize(kWindow);
        benchmark::DoNotOptimize(grid.grab());
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_GridBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_ContentsBuildAndPaint(benchmark::State &state)
{
    QList<ContentsPreviewVo> entries;
    for (int i = 0; i < kItems; ++i)
        entries.append(
            {{i + 1, 3000, QStringLiteral("第%1卷").arg(i / 100 + 1), QStringLiteral("第%1章").arg(i + 1)},
                i % 100 == 0});
    for (auto _ : state) {
        BookPreviewContentsView view(360, {});
        view.resize(360, 520);
        view.setContents(entries);
        // 2500 is the number given at i = 2499, the last chapter of volume 25, halfway down the
        // list.
        view.setChapterId(2500);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_ContentsBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_PlainListBuildAndPaint(benchmark::State &state)
{
    const QList<QString> source = names();
    for (auto _ : state) {
        QListView view;
        QStandardItemModel *model = plainModel(source);
        model->setParent(&view);
        view.setModel(model);
        view.resize(kWindow);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_PlainListBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_GridDragReorder(benchmark::State &state)
{
    QList<QString> items = names();
    SortableGridView<QString> grid(
        items, [&items](QPainter &p, const QRectF &cell, int i) { paintCell(p, cell, items.at(i)); }, {},
        138.0 / 243);
    grid.resize(kWindow);
    grid.show();
    QWidget *viewport = grid.grid()->viewport();
    // Both points are taken once, after sizing, so each round drags between the same two places
    // whichever items stand there.
    const QPoint from = grid.grid()->cellRect(4).center().toPoint();
    const QPoint to = grid.grid()->cellRect(1).center().toPoint();
    for (auto _ : state) {
        send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // This step travels 40 pixels in Manhattan length, beyond Qt's default drag start distance
        // of 10, before the jump to the target.
        send(viewport, QEvent::MouseMove, from + QPoint(20, 20), Qt::LeftButton);
        send(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        send(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
        benchmark::DoNotOptimize(viewport->grab());
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_GridDragReorder)->Unit(benchmark::kMicrosecond);

void BM_PlainListMoveRow(benchmark::State &state)
{
    QListView view;
    QStandardItemModel *model = plainModel(names());
    model->setParent(&view);
    view.setModel(model);
    view.resize(kWindow);
    view.show();
    for (auto _ : state) {
        model->moveRow(QModelIndex(), 4, QModelIndex(), 1);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_PlainListMoveRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
