/*
 * Hosts the bookshelf's nested navigator and reduces several sources of visibility to one value on
 * the view model. One flag comes from the home pager, the other from Qt's show and hide events,
 * and the value is true only while the tab is chosen and not covered. Pages are made by the
 * factories in the route table.
 */
#include "bookshelf_route_view.h"

#include "desktop/page/home/bookshelf/book_batch_page.h"
#include "desktop/page/home/bookshelf/book_in_group_page.h"
#include "desktop/page/home/bookshelf/book_sort_page.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "widget/page/page_sight.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <QHideEvent>
#include <QVBoxLayout>

BookshelfRouteView::BookshelfRouteView(QWidget *parent)
    : StateOf<BookshelfRouteViewVm>(parent)
{ }

BookshelfRouteView::~BookshelfRouteView()
{
    // The pages go first: their view models hold the tab's visibility.
    delete _route;
    // showsOpening() tests this pointer, so it must not dangle while the state is being disposed.
    _route = nullptr;
    disposeState();
}

void BookshelfRouteView::initState()
{
    PageTable pages({
        {QStringLiteral("/"), [] { return new BookshelfHomePage; }, PageTransition::None, 0, false},
        {BookInGroupPage::route, [] { return new BookInGroupPage; }, PageTransition::None, 0, true},
        {BookSortPage::route, [] { return new BookSortPage; }, PageTransition::None, 0, true},
        {BookBatchPage::route, [] { return new BookBatchPage; }, PageTransition::Fade, 300, false},
    });
    _route = new LocalRoute(navigatorId, std::move(pages), QStringLiteral("/"), {}, this);
    // A page of the bookshelf opening over the shelf, or closing.
    connect(_route->navigator(), &RouteNavigator::routingChanged, this, [this] { PageSight::raise(this); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_route);
}

bool BookshelfRouteView::showsOpening() const
{
    if (!_route || _route->navigator()->routes().size() != 1)
        return false;
    // With one route left the top widget should be the shelf; the cast gives null for any other
    // widget, and the answer is then false.
    auto *shelf = qobject_cast<BookshelfHomePage *>(_route->view()->topWidget());
    return shelf && shelf->showsOpening();
}

void BookshelfRouteView::setTabVisible(bool visible)
{
    _tabVisible = visible;
    updateVisible();
}

void BookshelfRouteView::showEvent(QShowEvent *event)
{
    StateOf<BookshelfRouteViewVm>::showEvent(event);
    _covered = false;
    updateVisible();
}

void BookshelfRouteView::hideEvent(QHideEvent *event)
{
    StateOf<BookshelfRouteViewVm>::hideEvent(event);
    // A minimised window is not a covered page.
    if (event->spontaneous())
        return;
    _covered = true;
    updateVisible();
}

void BookshelfRouteView::updateVisible()
{
    // Before the state has started, a change is only kept in the flags; the next update after the
    // start passes their combined value on.
    if (isStarted())
        vm()->pageVisible().setValue(_tabVisible && !_covered);
}

QCoro::Task<> BookshelfRouteView::openForGroup(QString page, std::int64_t groupId)
{
    // The id is stored in the QVariant as qint64, so the receiving page should read it back as
    // that type.
    auto routing = Routes::routeTo(std::move(page), QVariant::fromValue(qint64(groupId)), true, navigatorId);
    co_await std::move(routing);
}
