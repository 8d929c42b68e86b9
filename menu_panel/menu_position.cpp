/*
 * Finds the menu's top-left corner from the explicit point or the anchor's edges, then shifts it
 * back where it would leave the area.
 */
#include "menu_position.h"

QRectF placeMenu(MenuPosition position, const QRectF &anchor, const QSizeF &menu, const QSizeF &area,
    std::optional<QPointF> explicitPosition)
{
    const qreal w = menu.width();
    const qreal h = menu.height();
    qreal x = 0;
    qreal y = 0;
    if (explicitPosition) {
        x = explicitPosition->x();
        y = explicitPosition->y();
    } else {
        const qreal ax = anchor.x(), ay = anchor.y(), aw = anchor.width(), ah = anchor.height();
        // This relies on the declaration order of MenuPosition: values up to topAlignRight open
        // above, later ones below.
        const bool above = static_cast<int>(position) <= static_cast<int>(MenuPosition::topAlignRight);
        y = above ? ay - h : ay + ah;
        switch (position) {
        case MenuPosition::topLeft:
        case MenuPosition::bottomLeft:
            x = ax - w;
            break;
        case MenuPosition::topAlignLeft:
        case MenuPosition::bottomAlignLeft:
            x = ax;
            break;
        case MenuPosition::topCenter:
        case MenuPosition::bottomCenter:
            // Centres are aligned: an anchor at 100 of width 40 and a menu of width 100 give 100 +
            // 20 - 50 = 70.
            x = ax + aw / 2 - w / 2;
            break;
        case MenuPosition::topRight:
        case MenuPosition::bottomRight:
            x = ax + aw;
            break;
        case MenuPosition::topAlignRight:
        case MenuPosition::bottomAlignRight:
            x = ax + aw - w;
            break;
        }
    }
    // A menu of height 100 at y 350 in an area of height 400 would end at 450, so it moves up to
    // 300.
    if (y < 0)
        y = 0;
    else if (y + h > area.height())
        y = area.height() - h;
    if (x < 0)
        x = 0;
    else if (x + w > area.width())
        x = area.width() - w;
    return QRectF(x, y, w, h);
}
