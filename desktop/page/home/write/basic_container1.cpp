#include "desktop/page/home/write/basic_container1.h"

#include "tool/theme/themes.h"

#include <QPainter>

BasicContainer1::BasicContainer1(
    const QString &name, const QString &glyph, bool bordered, std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
    , _bordered(bordered)
{
    setText(glyph);
    setToolTip(name);
    setAccessibleName(name);
    setFixedSize(side, side);
    setAutoRaise(true);
    if (action)
        connect(this, &QToolButton::clicked, this, std::move(action));
}

void BasicContainer1::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!_bordered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themes::colorDivider(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, so the line covers whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
