/*
 * Turns a mouse drag over a square pad into a pattern of point indexes and draws it while it
 * grows. LineView covers the pad and takes press, move and release, passing them on as panDown(),
 * panUpdate() and panEnd(). Those change the one GestureState held by GestureView, and both child
 * layers read it back through state() when they repaint, so neither keeps a copy of the pattern.
 */
#include "widget/gesture/gesture_view.h"

#include "tool/theme/themes.h"

#include <QMouseEvent>
#include <QPainter>

GestureView::GestureView(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
    , _state(_options.side, _options.selectedColor, _options.selectedDiscColor)
{
    // Whole pixels, rounded up: a side of 287.5 gives 288. The state keeps the unrounded side.
    const int side = qCeil(_options.side);
    setFixedSize(side, side);
    _points = new PointView(this, this);
    _lines = new LineView(this, this);
    _points->setGeometry(0, 0, side, side);
    _lines->setGeometry(0, 0, side, side);
    // The line layer has to be on top, as it is the one that handles the mouse.
    _lines->raise();
}

GestureView::~GestureView() = default;

QSize GestureView::sizeHint() const
{
    const int side = qCeil(_options.side);
    return QSize(side, side);
}

void GestureView::panDown()
{
    // A too short pattern may still be showing from the last drag, so every press starts from an
    // empty state.
    _state.clear();
    update();
    if (_options.onPanDown)
        _options.onPanDown();
}

void GestureView::panUpdate(QPointF position)
{
    _state.dragTo(position);
    _points->update();
    _lines->update();
}

void GestureView::panEnd()
{
    const QList<int> pattern = _state.release();
    if (pattern.isEmpty())
        return;
    if (pattern.size() >= GestureState::shortestPattern) {
        // The state is cleared only after the callback returns, so the callback must not delete
        // the pad.
        if (_options.onComplete)
            _options.onComplete(pattern);
        _state.clear();
    } else {
        _state.showError(themes::colorError());
        if (_options.onTooShort)
            _options.onTooShort();
    }
    _points->update();
    _lines->update();
}

PointView::PointView(const GestureView *pad, QWidget *parent)
    : QWidget(parent)
    , _pad(pad)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PointView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const GestureState &state = _pad->state();
    for (const GesturePoint &point : state.points()) {
        const QPointF centre(point.x, point.y);
        // The disc goes first, otherwise it would cover the dot.
        if (point.selected) {
            painter.setBrush(state.selectedDiscColor());
            painter.drawEllipse(centre, GestureState::discRadius, GestureState::discRadius);
        }
        painter.setBrush(point.selected ? state.selectedColor() : _pad->unselectedColor());
        painter.drawEllipse(centre, GestureState::dotRadius, GestureState::dotRadius);
    }
}

LineView::LineView(GestureView *pad, QWidget *parent)
    : QWidget(parent)
    , _pad(pad)
{ }

void LineView::paintEvent(QPaintEvent *)
{
    const GestureState &state = _pad->state();
    if (state.path().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(state.selectedColor(), GestureState::lineWidth, Qt::SolidLine, Qt::RoundCap));
    const auto &points = state.points();
    // Joins neighbours in the path: 0, 4, 8 draws 0 to 4 and 4 to 8, and a single point draws
    // nothing here.
    for (qsizetype i = 0; i + 1 < state.path().size(); ++i) {
        const GesturePoint &from = points.at(state.path().at(i));
        const GesturePoint &to = points.at(state.path().at(i + 1));
        painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    }
    const GesturePoint &last = points.at(state.path().last());
    const qreal side = state.side();
    // The press grabs the mouse, so a drag can go on outside the pad. The loose end is held at the
    // edge: with a side of 288, x = 300 is drawn at 288.
    const QPointF pointer(qBound(0.0, state.current().x, side), qBound(0.0, state.current().y, side));
    painter.drawLine(QPointF(last.x, last.y), pointer);
}

void LineView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _down = true;
    _pad->panDown();
    event->accept();
}

void LineView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_down)
        return;
    _pad->panUpdate(event->position());
}

void LineView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during the drag does not end it.
    if (!_down || event->button() != Qt::LeftButton)
        return;
    _down = false;
    _pad->panEnd();
}
