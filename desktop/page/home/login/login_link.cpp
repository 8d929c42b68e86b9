/*
 * Draws a clickable text, or one glyph in its place, and sizes itself from the font's metrics.
 * Each setter that alters the measured size asks the layout to measure again as well as
 * repainting.
 */
#include "login_link.h"

#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QFontMetrics>
#include <QPainter>

LoginLink::LoginLink(QString text, std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
{
    setGuarded(false);
    setFeedbackRadius(4);
    setAccessibleName(_text);
    setOnPressed(std::move(onPressed));
    // With a fixed policy the layout keeps the link at its sizeHint, so a change to text, font
    // size or glyph needs updateGeometry() to take effect.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LoginLink::setText(const QString &text)
{
    if (_text == text)
        return;
    _text = text;
    setAccessibleName(_text);
    updateGeometry();
    update();
}

void LoginLink::setColor(std::function<QColor()> color)
{
    _color = std::move(color);
    update();
}

void LoginLink::setFontSize(qreal size)
{
    _fontSize = size;
    updateGeometry();
    update();
}

void LoginLink::setGlyph(uint codePoint)
{
    _glyph = codePoint;
    updateGeometry();
    update();
}

QColor LoginLink::shownColor() const
{
    return _color ? _color() : themes::colorPrimary();
}

QSize LoginLink::sizeHint() const
{
    const QFontMetrics metrics(themes::bodyText1().copyWith(_fontSize).font());
    // A glyph takes a square of the line height: a height of 18 gives a hint of 22 x 24, leaving 2
    // at each side and 3 above and below.
    if (_glyph)
        return QSize(metrics.height() + 4, metrics.height() + 6);
    return QSize(metrics.horizontalAdvance(_text) + 4, metrics.height() + 6);
}

void LoginLink::paintContent(QPainter &painter)
{
    const QColor color = shownColor();
    if (_glyph) {
        const qreal side = QFontMetrics(themes::bodyText1().copyWith(_fontSize).font()).height();
        GlyphIcon::paintGlyph(
            painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), _glyph, color);
        return;
    }
    painter.setFont(themes::bodyText1().copyWith(_fontSize).font());
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
