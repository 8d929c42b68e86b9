#pragma once

#include "desktop/page/home/bookshelf/vm/view_book_trash_vm.h"
#include "menu_panel/menu_data.h"
#include "widget/page/base_state.h"

class BookManager;
class CoverCache;
class RowCountModel;
class ShelfItemView;
class ShelfMenu;

// The trash tab of the bookshelf: the trashed books with their word totals and days left; each
// book's menu restores it or deletes it for good, "清空" deletes them all for good.
class ViewBookTrash : public StateOf<ViewBookTrashVm>
{
    Q_OBJECT

public:
    static constexpr double maxTileWidth = 138;
    static constexpr double tileHeight = 265;
    static constexpr double spacing = 60;

    explicit ViewBookTrash(BookManager *books = nullptr, QWidget *parent = nullptr);
    ~ViewBookTrash() override;

    ShelfItemView *itemView() const { return _view; }
    MenuData getBookTrashOptions(const BookTrashVo &book);
    // Deletes every listed book for good after asking; an empty trash only says so.
    QCoro::Task<> clear();

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;

private:
    QCoro::Task<> confirmDelete(std::int64_t bookId);

    BookManager *_books;
    CoverCache *_covers;
    ShelfItemView *_view = nullptr;
    RowCountModel *_rows = nullptr;
    ShelfMenu *_menu = nullptr;
};
