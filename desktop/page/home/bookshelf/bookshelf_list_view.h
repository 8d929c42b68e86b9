#pragma once

#include "desktop/page/home/bookshelf/bookshelf_display_view.h"

// The shelf as wide cards (display mode single).
class BookshelfListView : public BookshelfDisplayView
{
    Q_OBJECT

public:
    using BookshelfDisplayView::BookshelfDisplayView;

    // The tiles of this form at the width.
    static GridTileLayout tileLayout(double width);

protected:
    BookshelfItemDelegate *createDelegate(CoverCache *covers) override;
    GridTileLayout layoutFor(double width) const override;
};
