#pragma once

#include "desktop/page/home/bookshelf/bookshelf_display_view.h"

// The shelf as a grid of covers (display mode simple).
class BookshelfGridView : public BookshelfDisplayView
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
