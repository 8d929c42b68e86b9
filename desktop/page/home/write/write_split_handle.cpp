/*
 * A splitter handle that places a small button near its lower end and paints a thin line around
 * it. Changes of button, offset or size go through place(), which takes its geometry from
 * buttonRect(); paintEvent() leaves its gap by the same rectangle, so button and gap stay aligned.
 */
#include "desktop/page/home/write/write_split_handle.h"

#include <QPainter>
#include <QToolButton>

WriteSplitHandle::WriteSplitHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{ }

void WriteSplitHandle::setButton(QToolButton *button)
{
    // The same button is taken again if another widget has become its parent meanwhile; only a
    // button still held here, or none after none, needs no work.
    if (button == _button && (!button || button->parentWidget() == this))
        return;
    _button = button;
    if (button) {
        button->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        button->show();
        button->raise();
    }
    place();
    update();
}

QToolButton *WriteSplitHandle::button() const
{
    // A button that was deleted or given to another parent counts as none, which also closes the
    // gap in the line.
    return _button && _button->parentWidget() == this ? _button.data() : nullptr;
}

void WriteSplitHandle::setButtonOffset(int offset)
{
    if (offset == _offset)
        return;
    _offset = offset;
    place();
    update();
}

void WriteSplitHandle::setLineColor(std::optional<QColor> color)
{
    if (color == _lineColor)
        return;
    _lineColor = color;
    update();
}

QRect WriteSplitHandle::buttonRect() const
{
    if (!button())
        return {};
    // Centred; the tab is one pixel wider than the divider.
    return {(width() - buttonWidth) / 2, height() - _offset - buttonHeight, buttonWidth, buttonHeight};
}

void WriteSplitHandle::place()
{
    if (QToolButton *carried = button())
        carried->setGeometry(buttonRect());
}

void WriteSplitHandle::resizeEvent(QResizeEvent *event)
{
    QSplitterHandle::resizeEvent(event);
    place();
}

void WriteSplitHandle::paintEvent(QPaintEvent *)
{
    // Nothing but the line: the page's backdrop shows through the rest.
    if (!_lineColor)
        return;
    QPainter painter(this);
    const int x = width() / 2;
    const QRect gap = buttonRect();
    if (gap.isEmpty()) {
        painter.fillRect(x, 0, 1, height(), *_lineColor);
        return;
    }
    // At height 600 and offset 65 the button covers rows 511 to 534: the upper part is 511 px long
    // and the lower starts at 535 with 65 px. qMax() keeps a length from going negative on a
    // handle too short for the button.
    painter.fillRect(x, 0, 1, qMax(0, gap.top()), *_lineColor);
    painter.fillRect(x, gap.bottom() + 1, 1, qMax(0, height() - gap.bottom() - 1), *_lineColor);
}
