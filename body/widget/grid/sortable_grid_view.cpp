/*
 * Wraps a MainGridView and reorders the caller's list through its callbacks. Entering a cell runs
 * preview(), a drop runs commit(), and the derived class does the moving and saving, so nothing
 * here depends on the item type.
 */
#include "widget/grid/sortable_grid_view.h"

#include <QEvent>
#include <QPainter>

SortableGridBase::SortableGridBase(
    int count, CellPainter itemBuilder, CellPainter feedbackBuilder, double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , _itemBuilder(std::move(itemBuilder))
    , _feedbackBuilder(std::move(feedbackBuilder))
{
    MainGridView::Options options;
    options.layout = {maxCellWidth, rowSpacing, columnSpacing, aspectRatio};
    options.itemCount = count;
    options.itemBuilder
        = [this](QPainter &painter, const QRectF &cell, int index) { paintCell(painter, cell, index); };
    options.feedbackBuilder = [this](QPainter &painter, const QRectF &cell, int index) {
        if (_feedbackBuilder)
            _feedbackBuilder(painter, QRectF(cell.topLeft(), _cellSize.value_or(cell.size())), index);
    };
    // Only stored here: these reach pure virtual methods, which must not be called before the
    // derived object is built.
    options.willAccept = [this](int from, int to) { return preview(from, to); };
    options.onReorder = [this](int from, int to) { commit(from, to); };
    _grid = new MainGridView(std::move(options), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_grid);
    _grid->viewport()->installEventFilter(this);
}

void SortableGridBase::paintCell(QPainter &painter, const QRectF &cell, int index)
{
    if (!_cellSize)
        _cellSize = cell.size();
    if (_hover && *_hover == index)
        painter.setOpacity(hoverOpacity);
    if (_itemBuilder)
        _itemBuilder(painter, QRectF(cell.topLeft(), *_cellSize), index);
}

bool SortableGridBase::preview(int from, int to)
{
    // Every preview starts from the saved order, not from the previous preview.
    resetToSaved();
    // From A B C D, dragging 0 to 2 shows B C A D; going on to 1 shows B A C D.
    moveItem(from, to);
    _hover = to;
    _grid->refresh();
    return true;
}

void SortableGridBase::commit(int from, int to)
{
    // The preview has already moved the item. Moving 0 to 2 again without the reset would turn B C
    // A D into C A B D.
    resetToSaved();
    moveItem(from, to);
    saveOrder();
    _grid->refresh();
}

bool SortableGridBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _grid->viewport() && event->type() == QEvent::MouseButtonRelease && _hover) {
        _hover.reset();
        _grid->refresh();
    }
    // The release is only observed and goes on to the grid, which still has to end its drag.
    return QWidget::eventFilter(watched, event);
}
