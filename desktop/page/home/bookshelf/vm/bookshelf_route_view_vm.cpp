/*
 * Owns the tab's visibility notifier as a Qt child, deleted along with this object, and disposes
 * it before the base class is disposed.
 */
#include "bookshelf_route_view_vm.h"

#include "tool/event/page_visible_notifier.h"

BookshelfRouteViewVm::BookshelfRouteViewVm(QObject *parent)
    : BaseViewModel(false, parent)
    , _pageVisible(new PageVisibleNotifier(true, this))
{ }

BookshelfRouteViewVm::~BookshelfRouteViewVm() = default;

void BookshelfRouteViewVm::dispose()
{
    _pageVisible->dispose();
    BaseViewModel::dispose();
}
