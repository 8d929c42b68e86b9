/*
 * Draws an eye in a 32 by 32 button and hands presses to the given callback. A press does not
 * switch the eye by itself: the owner calls setOpen, which repaints only when the state really
 * changes.
 */
#include "eye_button.h"

#include "tool/theme/themes.h"

#include <QPainter>
#include <QPainterPath>

EyeButton::EyeButton(std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
{
    setGuarded(false);
    setFixedSize(32, 32);
    setAccessibleName(QStringLiteral("显示密码"));
    setOnPressed(std::move(onPressed));
}

void EyeButton::setOpen(bool open)
{
    if (_open == open)
        return;
    _open = open;
    update();
}

void EyeButton::paintContent(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = _open ? themes::colorPrimary() : themes::colorIconInactivate();
    QPen pen(color, 1.6);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // In the 32 by 32 button this leaves 18 by 12, from (7, 10) to (25, 22).
    const QRectF area = QRectF(rect()).adjusted(7, 10, -7, -10);
    QPainterPath outline;
    outline.moveTo(area.left(), area.center().y());
    // A quadratic curve goes only halfway to its control point: with that at y 6 and the ends at y
    // 16, the lid peaks at y 11.
    outline.quadTo(area.center().x(), area.top() - 4, area.right(), area.center().y());
    outline.quadTo(area.center().x(), area.bottom() + 4, area.left(), area.center().y());
    painter.drawPath(outline);
    painter.setBrush(color);
    painter.drawEllipse(area.center(), 2.5, 2.5);
    // The closed eye is struck through from (9, 24) to (23, 8).
    if (!_open)
        painter.drawLine(
            QPointF(area.left() + 2, area.bottom() + 2), QPointF(area.right() - 2, area.top() - 2));
}
