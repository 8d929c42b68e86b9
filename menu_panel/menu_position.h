#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where a menu opens against its anchor: the first five above it, the last five below.
enum class MenuPosition {
    topLeft,
    topAlignLeft,
    topCenter,
    topRight,
    topAlignRight,
    bottomLeft,
    bottomAlignLeft,
    bottomCenter,
    bottomRight,
    bottomAlignRight,
};

// The menu's rectangle in an area of `area` size: at the explicit position when given, else placed
// against the anchor, then kept inside the area (vertical first, one pass; a menu larger than the area
// ends with its bottom or right edge on the area's edge).
QRectF placeMenu(MenuPosition position, const QRectF &anchor, const QSizeF &menu, const QSizeF &area,
    std::optional<QPointF> explicitPosition = std::nullopt);
