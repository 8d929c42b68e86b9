#pragma once

#include "desktop/page/home/bookshelf/book_tile_painter.h"
#include "desktop/page/home/bookshelf/vm/book_sort_page_vm.h"
#include "widget/page/base_state.h"

#include <cstdint>

class CoverCache;
class ModalBtn;
class SortableGridBase;

// Puts the shelf (group 0: its groups and ungrouped books) or one group's books into a new order by
// dragging; "完成" stores it. Leaving the page any other way drops the new order.
class BookSortPage : public StateOf<BookSortPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/book_sort");
    static constexpr double aspectRatio = 138.0 / 243.0;

    explicit BookSortPage(QWidget *parent = nullptr);
    ~BookSortPage() override;

    // Opens the page on the bookshelf's navigator.
    static QCoro::Task<> goTo(std::int64_t groupId = 0);

    SortableGridBase *grid() const { return _grid; }
    ModalBtn *doneButton() const { return _done; }

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    void buildGrid();
    void paintTile(QPainter &painter, const QRectF &cell, int index) const;

    CoverCache *_covers;
    BookTilePainter _tiles;
    ModalBtn *_done = nullptr;
    SortableGridBase *_grid = nullptr;
};
