#include "volume_item.h"

#include "entity/vo/volume_vo.h"
#include "tool/theme/themes.h"

#include <QPainter>

#include <algorithm>

void VolumeItem::paint(
    QPainter &painter, const ContentsItemDelegate::RowArea &area, const ContentsVolumeSortVo &volume)
{
    const QRect &rect = area.rect;
    painter.setPen(themes::colorIconActivate());
    const QRect arrow(rect.left() + 8, rect.top(), ContentsItemDelegate::markWidth, rect.height());
    painter.drawText(arrow, Qt::AlignCenter, volume.expanded ? QStringLiteral("▾") : QStringLiteral("▸"));
    painter.setPen(themes::colorText());
    const int left = arrow.right() + 6;
    const QRect text(left, rect.top(), std::max(0, area.textRight - left), rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        area.metrics.elidedText(volume.name, Qt::ElideRight, text.width()));
}
