/*
 * Draws a glyph in a fixed square centred in the given area; the static paint also serves icons
 * that choose their own glyph and colour.
 */
#include "feature_icon.h"

#include "tool/theme/themes.h"
#include "widget/icon/icon_font.h"

#include <QPainter>

FeatureIcon::FeatureIcon(uint glyph, QWidget *parent)
    : QWidget(parent)
    , _glyph(glyph)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FeatureIcon::paint(QPainter &painter, const QRect &area, uint glyph, const QColor &colour)
{
    // Dividing by 2.0 keeps half pixels: a 33 wide area gives an offset of (33 - 18) / 2 = 7.5.
    const QRectF box(
        area.x() + (area.width() - size) / 2.0, area.y() + (area.height() - size) / 2.0, size, size);
    GlyphIcon::paintGlyph(painter, box, glyph, colour);
}

void FeatureIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), _glyph, themes::colorIconActivate());
}
