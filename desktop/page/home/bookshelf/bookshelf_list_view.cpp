/*
 * Gives the shelf its card form: a card delegate, and a tile layout worked out from the width by
 * the card's minimum width, equal spacing both ways and its proportions.
 */
#include "bookshelf_list_view.h"

#include "desktop/page/home/bookshelf/book_list_item.h"

BookshelfItemDelegate *BookshelfListView::createDelegate(CoverCache *covers)
{
    return new BookListItem(covers);
}

GridTileLayout BookshelfListView::layoutFor(double width) const
{
    return tileLayout(width);
}

GridTileLayout BookshelfListView::tileLayout(double width)
{
    const SliverGridDelegateWithMinCrossAxisExtent rule {int(BookListItem::minCardWidth),
        BookListItem::spacing, BookListItem::spacing, BookListItem::minCardWidth / BookListItem::cardHeight,
        std::nullopt};
    return rule.getLayout(width);
}
