/*
 * Draws a frameless text button whose size follows the theme's button font and whose colour
 * depends on whether it has an action.
 */
#include "shelf_text_btn.h"

#include "tool/theme/themes.h"

#include <QFontMetrics>
#include <QPainter>

ShelfTextBtn::ShelfTextBtn(QString text, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
{
    setAccessibleName(_text);
    setCursor(Qt::PointingHandCursor);
}

void ShelfTextBtn::setColor(QColor color)
{
    _color = color;
    update();
}

QSize ShelfTextBtn::sizeHint() const
{
    const QFontMetrics metrics(themes::button().font());
    // 8 pixels are left on each side: a text 28 wide gives a button 44 by 36.
    return QSize(metrics.horizontalAdvance(_text) + 16, 36);
}

void ShelfTextBtn::paintContent(QPainter &painter)
{
    painter.setFont(themes::button().font());
    // Until setColor() has given a valid colour, the disabled colour is used even with an action.
    painter.setPen(hasAction() && _color.isValid() ? _color : themes::colorTextDisable());
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
