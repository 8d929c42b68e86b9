/*
 * Provides a fixed sample style and recomputes the width of a column when the page size changes.
 */
#include "module/book/reader/text_page.h"

PageStyle PageStyle::preview()
{
    PageStyle style;
    style.title.font.setPixelSize(20);
    style.title.height = 2.0;
    style.content.font.setPixelSize(17);
    style.content.font.setWeight(QFont::Normal);
    style.info.font.setPixelSize(12);
    style.info.font.setWeight(QFont::DemiBold);
    return style;
}

bool PageStyle::setSize(QSizeF value)
{
    if (value == size)
        return false;
    size = value;
    // Width 400, margin 24 and one column give 352.
    columnWidth = (size.width() - margin * 2 - columnSpacing * (columnCount - 1)) / columnCount;
    return true;
}
