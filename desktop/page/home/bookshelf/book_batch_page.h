#pragma once

#include "desktop/page/home/bookshelf/book_tile_painter.h"
#include "desktop/page/home/bookshelf/vm/book_batch_page_vm.h"
#include "widget/page/base_state.h"

#include <cstdint>

class CoverCache;
class ModalBtn;
class RowCountModel;
class ShelfItemView;
class ShelfTextBtn;

// Selects books of the shelf (group 0: the ungrouped ones) or of one group and moves them into a
// group or to the trash; "完成" returns to the page that opened it.
class BookBatchPage : public StateOf<BookBatchPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/book_batch");
    static constexpr double maxTileWidth = 138;
    static constexpr double tileHeight = 243;
    static constexpr double spacing = 40;

    explicit BookBatchPage(QWidget *parent = nullptr);
    ~BookBatchPage() override;

    // Opens the page on the bookshelf's navigator.
    static QCoro::Task<> goTo(std::int64_t groupId = 0);

    ShelfItemView *itemView() const { return _view; }
    ShelfTextBtn *moveButton() const { return _move; }
    ShelfTextBtn *deleteButton() const { return _delete; }
    ModalBtn *doneButton() const { return _done; }

    // "移至分组": the move dialog over the selection; moved books leave the page.
    QCoro::Task<> moveSelection();
    // "删除": asks, then trashes the selection in one step.
    QCoro::Task<> trashSelection();

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;

private:
    void redraw();

    CoverCache *_covers;
    BookTilePainter _tiles;
    ShelfItemView *_view = nullptr;
    RowCountModel *_rows = nullptr;
    ShelfTextBtn *_move = nullptr;
    ShelfTextBtn *_delete = nullptr;
    ModalBtn *_done = nullptr;
};
