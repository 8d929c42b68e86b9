/*
 * Paints one volume row in two parts, an open or closed chevron and the name elided to the width
 * left.
 */
#include "volume_item.h"

#include "entity/vo/volume_vo.h"
#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QPainter>

#include <algorithm>

void VolumeItem::paint(
    QPainter &painter, const ContentsItemDelegate::RowArea &area, const ContentsVolumeSortVo &volume)
{
    const QRect &rect = area.rect;
    const QRect arrow(rect.left() + 8, rect.top(), ContentsItemDelegate::markWidth, rect.height());
    constexpr int side = 12;
    // QRect::center gives a whole pixel, so 0.5 is added: a 13 wide mark at x 0 has centre 6, and
    // the box runs from 0.5 to 12.5.
    GlyphIcon::paintGlyph(painter,
        QRectF(arrow.center().x() - side / 2.0 + 0.5, arrow.center().y() - side / 2.0 + 0.5, side, side),
        volume.expanded ? Glyphs::chevronDown : Glyphs::chevronRight, themes::colorIconActivate());
    painter.setPen(themes::colorText());
    const int left = arrow.right() + 6;
    // A row too narrow for a name gets width 0, not a negative one.
    const QRect text(left, rect.top(), std::max(0, area.textRight - left), rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        area.metrics.elidedText(volume.name, Qt::ElideRight, text.width()));
}
