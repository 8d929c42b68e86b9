/*
 * Draws a bordered choice button whose look and tap action both follow one flag. A tap only runs
 * the given action and does not select the button; the owner does that through setSelected.
 */
#include "desktop/page/race/hall/selected_btn.h"

#include "tool/theme/themes.h"

#include <QPainter>

SelectedBtn::SelectedBtn(QString text, std::function<void()> onTap, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _onTap(std::move(onTap))
{
    setFixedSize(120, 36);
    setFeedbackRadius(4);
    // Installs the tap action, which the base has not been given yet.
    setSelected(false);
}

void SelectedBtn::setSelected(bool selected)
{
    _selected = selected;
    setOnPressed(selected ? std::function<void()>() : _onTap);
    update();
}

void SelectedBtn::paintContent(QPainter &painter)
{
    const QColor border = _selected ? themes::colorPrimary() : themes::colorDivider();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards keeps the 1-pixel border inside the widget: 120 x 36 becomes 119 x 35.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(_selected ? themes::colorPrimary() : themes::colorText());
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
