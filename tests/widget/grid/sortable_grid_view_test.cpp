/*
 * Drives the sortable grid with simulated mouse drags and checks two orders: the item list, which
 * is rearranged as a preview while the pointer passes over cells, and the saved order, which takes
 * over the preview when the item is dropped on a cell. The paint callback records index, opacity
 * and cell size, so painting is checked without comparing pixels. A test calls make() first, and a
 * drag is press(), moveTo() and release() in that order.
 */
#include "widget/grid/sortable_grid_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SortableGridTest : public ::testing::Test
{
protected:
    void make(QList<QString> items, QSize size = QSize(900, 700))
    {
        _items = std::move(items);
        _grid = std::make_unique<SortableGridView<QString>>(
            _items,
            [this](QPainter &painter, const QRectF &cell, int index) {
                _painted.append(index);
                // Read from the painter, since the grid sets the opacity before it calls back.
                _opacity[index] = painter.opacity();
                _cells[index] = cell.size();
                painter.drawText(cell, _items.at(index));
            },
            [](QPainter &painter, const QRectF &cell, int) { painter.fillRect(cell, Qt::red); }, 138.0 / 243);
        _grid->resize(size);
        _grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_grid.get()));
    }

    QWidget *viewport() const { return _grid->grid()->viewport(); }
    QPoint centre(int index) const { return _grid->grid()->cellRect(index).center().toPoint(); }
    void press(int index) { QTest::mousePress(viewport(), Qt::LeftButton, {}, centre(index)); }
    // Moves in small steps so the drag starts and every cell on the way is entered.
    void moveTo(QPoint to)
    {
        // Two moves for each target, the first 12 to the right of it and below, so the grid gets
        // more than one move event after the press.
        QTest::mouseMove(viewport(), to + QPoint(12, 12));
        QTest::mouseMove(viewport(), to);
    }
    void release(QPoint at) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at); }
    void paintNow()
    {
        // repaint() paints before it returns, so afterwards the list holds the cells of this one
        // paint.
        _painted.clear();
        viewport()->repaint();
    }

    // The grid rearranges this list itself, so it is declared before the grid and outlives it.
    QList<QString> _items;
    std::unique_ptr<SortableGridView<QString>> _grid;
    QList<int> _painted;
    QMap<int, qreal> _opacity;
    QMap<int, QSizeF> _cells;
};

const QList<QString> kFive = {"A", "B", "C", "D", "E"};

TEST_F(SortableGridTest, DraggingPreviewsFromTheSavedOrderAndDroppingCommits)
{
    make(kFive);
    press(4);
    moveTo(centre(1));
    EXPECT_EQ(_items, (QList<QString> {"A", "E", "B", "C", "D"}));
    EXPECT_EQ(_grid->hoverIndex(), 1);
    paintNow();
    EXPECT_DOUBLE_EQ(_opacity.value(1), 0.6);
    EXPECT_DOUBLE_EQ(_opacity.value(0), 1.0);
    EXPECT_TRUE(_grid->grid()->isDragging());
    // On to a third cell: previewed from the saved order, not from the last preview.
    moveTo(centre(3));
    // E goes from 4 to 3 in A B C D E. The same move on the last preview, A E B C D, would give A
    // E B D C.
    EXPECT_EQ(_items, (QList<QString> {"A", "B", "C", "E", "D"}));
    moveTo(centre(1));
    release(centre(1));
    EXPECT_EQ(_items, (QList<QString> {"A", "E", "B", "C", "D"}));
    EXPECT_EQ(_grid->savedOrder(), _items);
    EXPECT_FALSE(_grid->hoverIndex().has_value());
    EXPECT_FALSE(_grid->grid()->isDragging());
}

TEST_F(SortableGridTest, DroppingOnItsOwnPlaceKeepsTheOrder)
{
    make(kFive);
    press(2);
    moveTo(centre(3));
    moveTo(centre(2));
    release(centre(2));
    EXPECT_EQ(_items, kFive);
}

TEST_F(SortableGridTest, ADragReleasedOutsideEveryCellKeepsThePreviewButNotTheSavedOrder)
{
    make(kFive);
    press(0);
    moveTo(centre(2));
    // Near the right edge, beyond the last column, so a release here drops on no cell.
    const QPoint outside(viewport()->width() - 5, viewport()->height() / 2);
    moveTo(outside);
    release(outside);
    EXPECT_EQ(_items, (QList<QString> {"B", "C", "A", "D", "E"}));
    EXPECT_EQ(_grid->savedOrder(), kFive);
    EXPECT_FALSE(_grid->hoverIndex().has_value());
    // The next drag previews from the saved order.
    press(4);
    moveTo(centre(0));
    // Taken from the order on screen, B C A D E, this would be E B C A D.
    EXPECT_EQ(_items, (QList<QString> {"E", "A", "B", "C", "D"}));
    release(centre(0));
}

TEST_F(SortableGridTest, EqualItemsMoveByPosition)
{
    make({"A", "A", "B"});
    press(2);
    moveTo(centre(0));
    release(centre(0));
    // 0 and 1 hold equal text, so only the position tells them apart; a drop on 1 would give A B
    // A.
    EXPECT_EQ(_items, (QList<QString> {"B", "A", "A"}));
}

TEST_F(SortableGridTest, TheCellSizeIsMeasuredOnce)
{
    make(kFive, QSize(700, 700));
    const QSizeF first = *_grid->cellSize();
    _grid->resize(1200, 700);
    paintNow();
    EXPECT_EQ(*_grid->cellSize(), first);
    EXPECT_EQ(_cells.value(0), first);
}

TEST_F(SortableGridTest, OnlyVisibleCellsArePainted)
{
    QList<QString> many;
    for (int i = 0; i < 5000; ++i)
        many << QString::number(i);
    make(many);
    paintNow();
    EXPECT_FALSE(_painted.isEmpty());
    // 60 is far below the 5000 items, so painting that walked the whole list would fail here.
    EXPECT_LT(_painted.size(), 60);
}

TEST_F(SortableGridTest, TheBandsScrollOneViewportWhileDragging)
{
    QList<QString> many;
    for (int i = 0; i < 200; ++i)
        many << QString::number(i);
    make(many);
    QScrollBar *bar = _grid->grid()->verticalScrollBar();
    const int page = _grid->grid()->gridViewHeight();
    press(0);
    // The top band at the top of the grid does not move it.
    moveTo(QPoint(200, 5));
    EXPECT_EQ(bar->value(), 0);
    moveTo(centre(0));
    const QPoint bottom(200, viewport()->height() - 5);
    moveTo(bottom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == page; }, 5000));
    // Leaves the band and enters it again, which brings the second page.
    moveTo(centre(0) + QPoint(0, 40));
    moveTo(bottom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 2 * page; }, 5000));
    release(bottom);
}

} // namespace
