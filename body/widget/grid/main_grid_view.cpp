/*
 * Lays out, paints and scrolls a grid of cells in one viewport and lets the mouse drag one cell
 * onto another. relayout() sets the tile sizes and the scroll range; cellRect() and indexAt() then
 * convert between an index and a viewport position, and must agree on padding, strides and scroll
 * offset. A left press remembers a cell, a move beyond the drag distance starts the drag, and
 * further moves work out the zone under the pointer. The scroll bar's value is the one scroll
 * offset that painting and hit testing read, and the scroll animation works by changing it.
 */
#include "widget/grid/main_grid_view.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

MainGridView::MainGridView(Options options, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _options(std::move(options))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    // A child of the viewport, so mouse positions, which are viewport coordinates too, place it
    // directly.
    _feedback = new QLabel(viewport());
    _feedback->setAttribute(Qt::WA_TransparentForMouseEvents);
    _feedback->hide();
}

MainGridView::~MainGridView() = default;

QWidget *MainGridView::feedbackView() const
{
    return _feedback;
}

void MainGridView::setItemCount(int count)
{
    _options.itemCount = qMax(0, count);
    relayout();
}

void MainGridView::refresh()
{
    viewport()->update();
}

void MainGridView::relayout()
{
    _gridViewHeight = viewport()->height();
    _tiles = _options.layout.getLayout(viewport()->width() - 2 * padding);
    // Rounds up to whole rows: 10 items in 4 columns give (10 + 3) / 4 = 3. The division relies on
    // the layout giving at least one column.
    const int rows = (_options.itemCount + _tiles.crossAxisCount - 1) / _tiles.crossAxisCount;
    // The last row has no spacing below it. With 3 rows, a stride of 181 and a spacing of 43 the
    // content is 500 high, 580 with padding, so a viewport of 300 scrolls from 0 to 280.
    const double content = rows > 0 ? rows * _tiles.mainAxisStride - _options.layout.mainAxisSpacing : 0;
    const int total = qCeil(content + 2 * padding);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, total - viewport()->height()));
    viewport()->update();
}

QRectF MainGridView::cellRect(int index) const
{
    // The index is not checked. With 4 columns, index 5 lies in row 1, column 1.
    const int row = index / _tiles.crossAxisCount;
    const int column = index % _tiles.crossAxisCount;
    return QRectF(padding + column * _tiles.crossAxisStride,
        padding + row * _tiles.mainAxisStride - verticalScrollBar()->value(), _tiles.tileWidth,
        _tiles.tileHeight);
}

int MainGridView::indexAt(QPointF position) const
{
    if (_tiles.mainAxisStride <= 0 || _tiles.crossAxisStride <= 0)
        return -1;
    const double x = position.x() - padding;
    const double y = position.y() - padding + verticalScrollBar()->value();
    // Must come before the casts to int, which round towards zero: a position just left of the
    // first column would otherwise count as column 0.
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / _tiles.crossAxisStride);
    const int row = int(y / _tiles.mainAxisStride);
    // A stride covers a tile and the gap after it, so a remainder larger than the tile lies in the
    // gap. With a stride of 178 and a tile of 138, x = 150 is in no cell.
    if (column >= _tiles.crossAxisCount || x - column * _tiles.crossAxisStride > _tiles.tileWidth
        || y - row * _tiles.mainAxisStride > _tiles.tileHeight)
        return -1;
    const int index = row * _tiles.crossAxisCount + column;
    // The last row may be partly empty; its free places are no cells.
    return index < _options.itemCount ? index : -1;
}

void MainGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (!_options.itemBuilder || _tiles.mainAxisStride <= 0)
        return;
    const QRect area = event->rect();
    // Only rows that touch the exposed area are painted. With a scroll value of 400, a stride of
    // 181 and an area from 0 to 299, top is 360 and bottom 659, which gives rows 1 to 3.
    const double top = area.top() + verticalScrollBar()->value() - padding;
    const double bottom = area.bottom() + verticalScrollBar()->value() - padding;
    const int firstRow = qMax(0, int(std::floor(top / _tiles.mainAxisStride)));
    const int lastRow = qMax(0, int(std::floor(bottom / _tiles.mainAxisStride)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < _tiles.crossAxisCount; ++column) {
            const int index = row * _tiles.crossAxisCount + column;
            // Indexes only grow from here, so nothing is left to paint in later rows either.
            if (index >= _options.itemCount)
                return;
            // Keeps a pen or opacity set by the builder from reaching the next cell.
            painter.save();
            _options.itemBuilder(painter, cellRect(index), index);
            painter.restore();
        }
    }
}

void MainGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of columns depends on the width, and the scroll range on both dimensions.
    relayout();
}

void MainGridView::scrollContentsBy(int, int)
{
    viewport()->update();
}

bool MainGridView::viewportEvent(QEvent *event)
{
    return QAbstractScrollArea::viewportEvent(event);
}

void MainGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int index = indexAt(event->position());
    // A press in a gap or in the padding remembers no cell, so no drag can start from it.
    _pressed = index >= 0 ? std::optional<int>(index) : std::nullopt;
    _pressAt = event->position();
    event->accept();
}

void MainGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (_dragged) {
        dragMove(event->position());
        return;
    }
    // A small movement during a click stays below the system's drag distance and starts nothing.
    if (_pressed && (event->position() - _pressAt).manhattanLength() >= QApplication::startDragDistance())
        startDrag(event->position());
}

void MainGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (_dragged)
        endDrag(event->position());
    _pressed.reset();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void MainGridView::startDrag(QPointF position)
{
    // Needs _pressed to be set, which mouseMoveEvent() checks before the call.
    _dragged = _pressed;
    _pressed.reset();
    const QRectF cell = cellRect(*_dragged);
    // Measured from the press, not from the current position. A press at (100, 90) on a cell at
    // (40, 40) gives (60, 50), so a pointer at (110, 90) puts the picture at (50, 40).
    _grabOffset = _pressAt - cell.topLeft();
    _dragging = true;
    // With the zone reset, the first dragMove() counts as entering, so even the cell's own place
    // is asked for acceptance.
    _zone = Zone::none;
    _targetCell = -1;
    _targetAccepted = false;
    if (_options.feedbackBuilder) {
        // Drawn in device pixels to stay sharp on scaled screens: 138 wide at a ratio of 1.5 is
        // 207 pixels.
        const qreal ratio = devicePixelRatioF();
        QPixmap picture(QSize(qCeil(cell.width() * ratio), qCeil(cell.height() * ratio)));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        _options.feedbackBuilder(painter, QRectF(QPointF(0, 0), cell.size()), *_dragged);
        painter.end();
        _feedback->setPixmap(picture);
        _feedback->resize(cell.size().toSize());
        _feedback->show();
        _feedback->raise();
    }
    emit dragStarted(*_dragged);
    viewport()->update();
    dragMove(position);
}

MainGridView::Zone MainGridView::zoneAt(QPointF position, int *cell) const
{
    *cell = -1;
    // The bands win over the cells beneath them, and *cell stays -1 there. In a viewport 300 high
    // they cover y from 0 up to 20 and from 280 up to 300.
    if (position.y() >= 0 && position.y() < bandHeight && position.x() >= 0
        && position.x() < viewport()->width())
        return Zone::top;
    const int h = viewport()->height();
    if (position.y() >= h - bandHeight && position.y() < h && position.x() >= 0
        && position.x() < viewport()->width())
        return Zone::bottom;
    *cell = indexAt(position);
    return *cell >= 0 ? Zone::cell : Zone::none;
}

void MainGridView::dragMove(QPointF position)
{
    _feedback->move((position - _grabOffset).toPoint());
    int cell = -1;
    const Zone zone = zoneAt(position, &cell);
    // Going from cell 3 to cell 4 counts as entering, moving within cell 4 does not. So acceptance
    // is asked once per entry, and a band scrolls once until the pointer leaves it and comes back.
    const bool entered = zone != _zone || (zone == Zone::cell && cell != _targetCell);
    _zone = zone;
    _targetCell = cell;
    if (!entered)
        return;
    // An acceptance belongs to the cell just left and must not carry over to the new target.
    _targetAccepted = false;
    if (zone == Zone::top)
        moveUp();
    else if (zone == Zone::bottom)
        moveDown();
    else if (zone == Zone::cell && _options.willAccept)
        _targetAccepted = _options.willAccept(*_dragged, cell);
    viewport()->update();
}

void MainGridView::endDrag(QPointF position)
{
    const int dragged = *_dragged;
    // Cleared before onReorder runs, so draggedIndex() is already empty in the callback.
    _dragged.reset();
    _feedback->hide();
    int cell = -1;
    // Worked out afresh, because scrolling can bring another cell under a pointer that has not
    // moved. The drop counts only on the very cell that accepted.
    const Zone zone = zoneAt(position, &cell);
    const bool drop = zone == Zone::cell && cell == _targetCell && _targetAccepted;
    _zone = Zone::none;
    _targetCell = -1;
    _targetAccepted = false;
    if (drop) {
        // A completed drag ends the dragging state; one released elsewhere leaves it set.
        _dragging = false;
        if (_options.onReorder)
            _options.onReorder(dragged, cell);
    }
    viewport()->update();
}

void MainGridView::moveUp()
{
    scrollBy(-_gridViewHeight);
}

void MainGridView::moveDown()
{
    scrollBy(_gridViewHeight);
}

void MainGridView::scrollBy(int delta)
{
    QScrollBar *bar = verticalScrollBar();
    // A call during a running scroll adds to its goal, not to the value reached so far: at 100 on
    // the way to 500, a delta of 400 aims at 900, within the bar's range.
    const int from = bar->value();
    const int to
        = qBound(bar->minimum(), (_scroll ? _scroll->endValue().toInt() : from) + delta, bar->maximum());
    // Two running animations would both write to the bar.
    if (_scroll)
        _scroll->stop();
    if (to == from)
        return;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, bar,
        [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    _scroll = animation;
    // The animation deletes itself, which empties the QPointer, so a later scrollBy() starts from
    // the bar's value again.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
