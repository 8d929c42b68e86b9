/*
 * Paints a filled, rounded button whose colour follows a flag set by its page. The flag changes
 * only the look here, so a page that wants to ignore presses checks that in its own callback.
 */
#include "login_button.h"

#include "tool/theme/themes.h"

#include <QPainter>
#include <QPainterPath>

LoginButton::LoginButton(QString text, std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
{
    setFixedHeight(44);
    setFeedbackRadius(6);
    setAccessibleName(_text);
    setOnPressed(std::move(onPressed));
}

void LoginButton::setActiveLook(bool active)
{
    // An unchanged look returns early, so repeated calls cause no repaint.
    if (_active == active)
        return;
    _active = active;
    update();
}

void LoginButton::paintContent(QPainter &painter)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, _active ? themes::colorBtnActivate() : themes::colorBtnInactivate());
    painter.setFont(themes::button().copyWith(15).font());
    painter.setPen(themes::button().color);
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
