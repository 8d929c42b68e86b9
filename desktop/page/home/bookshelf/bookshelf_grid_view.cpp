/*
 * Supplies the grid form's delegate and tile rule to BookshelfDisplayView, which does the rest.
 */
#include "bookshelf_grid_view.h"

#include "desktop/page/home/bookshelf/book_grid_item.h"

BookshelfItemDelegate *BookshelfGridView::createDelegate(CoverCache *covers)
{
    return new BookGridItem(covers);
}

GridTileLayout BookshelfGridView::layoutFor(double width) const
{
    return tileLayout(width);
}

GridTileLayout BookshelfGridView::tileLayout(double width)
{
    // The ratio is width over height, so a tile at full maxTileWidth comes out tileHeight high.
    const SliverGridDelegateWithMaxCrossAxisExtent rule {BookGridItem::maxTileWidth, BookGridItem::rowSpacing,
        BookGridItem::columnSpacing, BookGridItem::maxTileWidth / BookGridItem::tileHeight};
    return rule.getLayout(width);
}
