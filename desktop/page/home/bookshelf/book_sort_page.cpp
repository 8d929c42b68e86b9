#include "book_sort_page.h"

#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/label_style.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/grid/sortable_grid_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int bookshelfNavigator = 2;

} // namespace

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
    auto routing = Routes::routeTo(route, QVariant::fromValue(qint64(groupId)), true, bookshelfNavigator);
    co_await std::move(routing);
}

BaseViewModel *BookSortPage::createVM()
{
    return new BookSortPageVm(pageData().toLongLong());
}

void BookSortPage::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 52, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(40, 0, 40, 0);
    auto *hint = new QLabel(QStringLiteral("*按住并拖拽完成排序"));
    styleLabel(hint, themes::caption(), themes::colorTextDisable());
    row->addWidget(hint);
    row->addStretch();
    QPointer<BookSortPage> self(this);
    _done = new ModalBtn(QStringLiteral("完成"), true, [self] {
        if (self)
            detachLogged(self->vm()->saveSorted(), QStringLiteral("BookSortPageVm.saveSorted"));
    });
    _done->setFixedSize(100, 36);
    row->addWidget(_done);
    column->addWidget(bar);
    connect(vm(), &BookSortPageVm::itemsLoaded, this, &BookSortPage::buildGrid);
}

void BookSortPage::buildGrid()
{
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
