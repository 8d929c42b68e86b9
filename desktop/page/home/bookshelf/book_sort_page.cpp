/*
 * Shows the entries of one shelf group as a draggable grid and has the view model save the new
 * order. goTo opens the route for a group, and createVM reads the page data as the group id.
 * initState sets up the hint bar and the button, then waits for itemsLoaded, which builds the
 * grid. The grid draws through paintTile, which looks an index up in the view model's list.
 */
#include "book_sort_page.h"

#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/hint_bar.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/grid/sortable_grid_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// _covers is declared before _tiles, so it is set by the time _tiles takes the pointer.
BookSortPage::BookSortPage(QWidget *parent)
    : StateOf<BookSortPageVm>(parent)
    , _covers(new CoverCache(this))
    , _tiles(_covers)
{
    markAsPage();
}

BookSortPage::~BookSortPage()
{
    disposeState();
}

QCoro::Task<> BookSortPage::goTo(std::int64_t groupId)
{
    auto opening = BookshelfRouteView::openForGroup(route, groupId);
    co_await std::move(opening);
}

BaseViewModel *BookSortPage::createVM()
{
    // Page data that does not parse as a number gives 0, which is the shelf itself.
    return new BookSortPageVm(pageData().toLongLong());
}

void BookSortPage::initState()
{
    QHBoxLayout *row = addHintBar(this, QStringLiteral("*按住并拖拽完成排序"));
    QPointer<BookSortPage> self(this);
    _done = new ModalBtn(QStringLiteral("完成"), true, [self] {
        if (self)
            detachLogged(self->vm()->saveSorted(), QStringLiteral("BookSortPageVm.saveSorted"));
    });
    _done->setFixedSize(100, 36);
    row->addWidget(_done);
    connect(vm(), &BookSortPageVm::itemsLoaded, this, &BookSortPage::buildGrid);
}

void BookSortPage::buildGrid()
{
    // A later itemsLoaded keeps the grid already built, so no second one joins the layout.
    if (_grid)
        return;
    auto painter = [this](QPainter &p, const QRectF &cell, int index) { paintTile(p, cell, index); };
    _grid = new SortableGridView<BookshelfVoPtr>(vm()->items(), painter, painter, aspectRatio);
    layout()->addWidget(_grid);
    connect(_covers, &CoverCache::coverReady, _grid, [this] { _grid->grid()->refresh(); });
}

void BookSortPage::paintTile(QPainter &painter, const QRectF &cell, int index) const
{
    const QList<BookshelfVoPtr> &items = vm()->items();
    if (index < 0 || index >= items.size())
        return;
    if (const auto *group = dynamic_cast<const BookshelfGroupVo *>(items[index].get()))
        _tiles.paintGroup(painter, cell, *group);
    else if (const auto *book = dynamic_cast<const BookshelfBookVo *>(items[index].get()))
        _tiles.paintBook(painter, cell, *book);
}
