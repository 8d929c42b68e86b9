#include "contents_list_view.h"

#include "contents_item_delegate.h"
#include "contents_list_model.h"
#include "widget/scroll/thin_scroll_bar_style.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

ContentsListView::ContentsListView(QWidget *parent)
    : QListView(parent)
    , _pressTimer(new QTimer(this))
{
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(this);
    setFocusPolicy(Qt::NoFocus);
    _pressTimer->setSingleShot(true);
    _pressTimer->setInterval(pressToLiftMs);
    connect(_pressTimer, &QTimer::timeout, this, &ContentsListView::lift);
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { _placedRow.reset(); });
}

void ContentsListView::reset()
{
    QListView::reset();
    // A shown list lays its new rows out at once, so the next frame has them; a hidden one waits
    // until it is shown, and a drag lays out once after its steps.
    if (isVisible() && !_dragging)
        executeDelayedItemsLayout();
}

void ContentsListView::setMenuRow(int row)
{
    _menuRow = row;
    viewport()->update();
}

void ContentsListView::scrollToRow(int row, bool animated)
{
    _placedRow.reset();
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    if (!animated) {
        // A list not yet shown lays out its rows and gets its height later: updateGeometries
        // places the row again each time.
        _placedRow = row;
        updateGeometries();
        return;
    }
    auto *animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(centredOn(row));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

int ContentsListView::centredOn(int row) const
{
    return std::clamp(row * ContentsItemDelegate::rowHeight - viewport()->height() / 2
            + ContentsItemDelegate::rowHeight / 2,
        0, verticalScrollBar()->maximum());
}

std::pair<int, int> ContentsListView::visibleRows() const
{
    if (!model() || model()->rowCount() == 0)
        return {-1, -1};
    const int top = verticalScrollBar()->value();
    const int first = top / ContentsItemDelegate::rowHeight;
    const int last = std::min(
        model()->rowCount() - 1, (top + viewport()->height() - 1) / ContentsItemDelegate::rowHeight);
    return {first, last};
}

void ContentsListView::reportVisible()
{
    const auto rows = visibleRows();
    if (rows != _lastVisible) {
        _lastVisible = rows;
        emit visibleRowsChanged(rows.first, rows.second);
    }
}

void ContentsListView::updateGeometries()
{
    QListView::updateGeometries();
    // Room after the last row, so the end of the book does not stick to the bottom edge.
    QScrollBar *bar = verticalScrollBar();
    const int rows = model() ? model()->rowCount() : 0;
    const int maximum = rows > 0
        ? std::max(0, rows * ContentsItemDelegate::rowHeight + footSpace - viewport()->height())
        : 0;
    if (rows > 0)
        bar->setMaximum(maximum);
    // The list's own layout shows its bar only for rows that overflow, so rows that fit but for the
    // room after them would hide the bar, widen the rows, lay out again and show it, without end.
    // The bar follows the room instead; the viewport's height does not depend on it.
    const Qt::ScrollBarPolicy policy = maximum > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    if (_placedRow && model() && *_placedRow < model()->rowCount())
        bar->setValue(centredOn(*_placedRow));
    reportVisible();
}

void ContentsListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    reportVisible();
}

ContentsListView::Area ContentsListView::areaAt(int row, QPoint pos) const
{
    const QRect rect = visualRect(model()->index(row, 0));
    const int right = rect.right() - 12;
    const auto kind
        = ContentsListModel::Kind(model()->index(row, 0).data(ContentsListModel::KindRole).toInt());
    if (kind == ContentsListModel::AddRow)
        return Area::Body;
    if (pos.x() > right - ContentsItemDelegate::buttonWidth && pos.x() <= right)
        return Area::MenuButton;
    if (kind == ContentsListModel::VolumeRow && pos.x() > right - 2 * ContentsItemDelegate::buttonWidth
        && pos.x() <= right)
        return Area::AddButton;
    return Area::Body;
}

void ContentsListView::mousePressEvent(QMouseEvent *event)
{
    _placedRow.reset();
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    _pressedRow = indexAt(event->position().toPoint()).row();
    _pressPos = event->position().toPoint();
    _moved = false;
    if (_pressedRow >= 0 && canLift && canLift(_pressedRow))
        _pressTimer->start();
    event->accept();
}

void ContentsListView::lift()
{
    if (_pressedRow < 0)
        return;
    _lifted = _pressedRow;
    viewport()->update();
}

void ContentsListView::dragTo(int target)
{
    if (_lifted < 0 || target < 0 || !moveRow)
        return;
    _dragging = true;
    while (_lifted != target) {
        const int next = _lifted + (target > _lifted ? 1 : -1);
        if (moveRow(_lifted, next)) {
            _lifted = next;
            _moved = true;
            continue;
        }
        // A refused neighbour: a row further on may still take it (a volume passes an expanded one).
        if (next != target && moveRow(_lifted, target)) {
            _lifted = target;
            _moved = true;
        }
        break;
    }
    _dragging = false;
    executeDelayedItemsLayout();
    viewport()->update();
}

void ContentsListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (_lifted >= 0) {
        int target = indexAt(pos).row();
        if (target < 0 && model())
            target = pos.y() < 0 ? 0 : model()->rowCount() - 1;
        dragTo(target);
        return;
    }
    if (_pressTimer->isActive() && (pos - _pressPos).manhattanLength() > 8)
        _pressTimer->stop();
    const int hovered = indexAt(pos).row();
    if (hovered != _hovered) {
        _hovered = hovered;
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void ContentsListView::mouseReleaseEvent(QMouseEvent *event)
{
    _pressTimer->stop();
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    if (_lifted >= 0) {
        const bool moved = _moved;
        _lifted = -1;
        _pressedRow = -1;
        viewport()->update();
        if (moved)
            emit dragFinished();
        return;
    }
    const int row = indexAt(event->position().toPoint()).row();
    if (row >= 0 && row == _pressedRow)
        emit rowClicked(row, areaAt(row, event->position().toPoint()), event->globalPosition().toPoint());
    _pressedRow = -1;
}

void ContentsListView::wheelEvent(QWheelEvent *event)
{
    _placedRow.reset();
    QListView::wheelEvent(event);
}

void ContentsListView::leaveEvent(QEvent *event)
{
    _hovered = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}
