/*
 * Restores a card's size, place and font offset from its session when built and writes them back
 * when destroyed. In between, the size and place are kept as floating-point values and rounded
 * only when handed to the widget, so small drags are not lost. A press picks the drag mode, each
 * move feeds the pointer's step to moveBy or setSizeGetDelta, and the release ends the drag.
 */
#include "float_area.h"

#include "edit_controller.h"

#include <QMouseEvent>
#include <QVBoxLayout>

FloatArea::FloatArea(EditSession *session, EditController *controller, int index, QWidget *parent)
    : QFrame(parent)
    , _session(session)
    , _controller(controller)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // A session without stored data gets the initial size, staggered downwards by index: index 2
    // starts at y = 52 + 36 * 2 = 124. The session must not be null here, unlike in the later
    // methods.
    const FloatData data = session->floatData.value_or(
        FloatData {kInitSize.width(), kInitSize.height(), 4, 52.0 + 36.0 * index, 0});
    _size = QSizeF(data.width, data.height);
    _resizeSize = _size;
    _position = QPointF(data.x, data.y);
    _fontSizeOffset = data.fontSizeOffset;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 36, 12, 12);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(int(13 + _fontSizeOffset));
    _title->setFont(titleFont);
    _content = new DisplayEditor(this);
    layout->addWidget(_title);
    layout->addWidget(_content, 1);
    onInitDataUpdate(session->initData);
    setGeometry(QRectF(_position, _size).toRect());
}

FloatArea::~FloatArea()
{
    if (_session)
        _session->floatData
            = FloatData {_size.width(), _size.height(), _position.x(), _position.y(), _fontSizeOffset};
}

void FloatArea::onInitDataUpdate(const InitData &data)
{
    _title->setText(data.title);
    _content->setText(data.content);
}

// The asked size is kept unclamped beside the real one. Dragged from 184 to an asked 100, the card
// stops at 120 and the answer is 64; the pointer must then travel back those 20 pixels before the
// card grows again.
QSizeF FloatArea::setSizeGetDelta(double width, double height)
{
    _resizeSize = QSizeF(width, height);
    const QSizeF old = _size;
    _size = QSizeF(std::max(width, kMinSize.width()), std::max(height, kMinSize.height()));
    resize(_size.toSize());
    return old - _size;
}

void FloatArea::setTop(std::optional<bool> top)
{
    _top = top;
}

void FloatArea::moveBy(const QPointF &delta)
{
    const double available = parentWidget() ? parentWidget()->width() : 0;
    QPointF p = _position + delta;
    p.setY(std::max(0.0, p.y()));
    // A card 184 wide in a parent 400 wide may have x from -92 to 308. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    p.setX(
        std::clamp(p.x(), -_size.width() / 2, std::max(-_size.width() / 2, available - _size.width() / 2)));
    _position = p;
    move(_position.toPoint());
}

// Stricter than moveBy: a card past the right or bottom edge is pulled fully inside, or to 0 when
// it is larger than the area.
void FloatArea::onAvailableSizeChanged(const QSize &size)
{
    if (_position.x() >= size.width() - _size.width())
        _position.setX(std::max(0.0, size.width() - _size.width()));
    if (_position.y() >= size.height() - _size.height())
        _position.setY(std::max(0.0, size.height() - _size.height()));
    move(_position.toPoint());
}

void FloatArea::selectFloating()
{
    // Drops what an earlier drag asked for beyond the minimum, so a new resize starts from the
    // real size.
    _resizeSize = _size;
    // An unset _top does not switch sessions; an explicit false is needed.
    if (_top.has_value() && !*_top && _controller && _session)
        _controller->showSession(_session);
}

void FloatArea::mousePressEvent(QMouseEvent *event)
{
    selectFloating();
    // Global coordinates, because the card itself moves under the pointer during a drag.
    _lastPointer = event->globalPosition();
    const QPointF p = event->position();
    if (p.y() < 36)
        _drag = Move;
    else if (p.x() > width() - 24 || p.y() > height() - 24)
        _drag = Resize;
    else
        _drag = None;
}

void FloatArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF delta = event->globalPosition() - _lastPointer;
    _lastPointer = event->globalPosition();
    if (_drag == Move)
        moveBy(delta);
    else if (_drag == Resize)
        setSizeGetDelta(_resizeSize.width() + delta.x(), _resizeSize.height() + delta.y());
}

void FloatArea::mouseReleaseEvent(QMouseEvent *event)
{
    _drag = None;
    QFrame::mouseReleaseEvent(event);
}
