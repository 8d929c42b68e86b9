#pragma once

#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "menu_panel/menu_data.h"
#include "widget/page/base_state.h"
#include "widget/scaffold/grid_layout_rule.h"

#include <QListView>
#include <QPointer>

#include <functional>

class BookshelfItemDelegate;
class BookshelfRouteViewVm;
class CoverCache;
class QVariantAnimation;
class ShelfMenu;

// The shelf's item view: tiles laid out by the form's grid rule, clicks and right clicks passed on.
// The keyboard moves over the tiles with the arrows; Enter or Space opens the one it is on.
class ShelfItemView : public QListView
{
    Q_OBJECT

public:
    ShelfItemView(std::function<GridTileLayout(double width)> layout, QWidget *parent = nullptr);

    const GridTileLayout &tileLayout() const { return _layout; }
    void relayoutTiles();

signals:
    // A click on a tile: its row, the point in tile coordinates and the button.
    void tileClicked(int row, QPointF inTile, Qt::MouseButton button, QPoint globalPosition);
    // Enter or Space on the tile the keyboard is on.
    void tileActivated(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<GridTileLayout(double width)> _layoutRule;
    GridTileLayout _layout;
};

// One form of the shelf (grid or list): the items of its own view model in an item view, the book
// and group menus, and the scroll to the end after a book or group was made. Given a group, the
// form shows that group's books (the group page).
class BookshelfDisplayView : public StateOf<BookshelfDisplayViewVm>
{
    Q_OBJECT

public:
    static constexpr int scrollDelayMs = 300;
    static constexpr int scrollMs = 700;

    BookshelfDisplayView(BookshelfRouteViewVm &route, std::int64_t groupId = 0, QWidget *parent = nullptr);
    ~BookshelfDisplayView() override;

    ShelfItemView *itemView() const { return _view; }
    BookshelfItemDelegate *delegate() const { return _delegate; }
    CoverCache *covers() const { return _covers; }

    // The menus of a book and of a group, entry by entry.
    MenuData getBookOptions(const BookshelfBookVo &book);
    MenuData getGroupBookOptions(const BookshelfGroupVo &group);
    // What a primary click on the row's tile at the point does.
    void tapTile(int row, QPointF inTile);
    // The shelf is scrolled to its top.
    bool atTop() const;

protected:
    BaseViewModel *createVM() override;
    std::type_index vmType() const override;
    const char *vmTypeName() const override;
    void initState() override;
    void applyTheme() override;
    // Built by each form.
    virtual BookshelfItemDelegate *createDelegate(CoverCache *covers) = 0;
    virtual GridTileLayout layoutFor(double width) const = 0;

private:
    void showMenu(int row, QPoint globalPosition);
    void itemsLoaded();
    void scrollToEnd();
    void createBook();

    BookshelfRouteViewVm &_route;
    std::int64_t _groupId;
    CoverCache *_covers;
    ShelfItemView *_view = nullptr;
    BookshelfItemDelegate *_delegate = nullptr;
    ShelfMenu *_menu = nullptr;
    QPointer<QVariantAnimation> _scroll;
};
