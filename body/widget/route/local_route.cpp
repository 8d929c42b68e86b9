/*
 * Sets up a navigator with its first route, makes it reachable by id and then builds the view that
 * shows it.
 */
#include "widget/route/local_route.h"

#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "widget/route/navigator_view.h"

#include <QVBoxLayout>

LocalRoute::LocalRoute(int id, PageTable pages, QString initialRoute, QVariant arguments, QWidget *parent)
    : QWidget(parent)
    , _id(id)
    , _navigator(new RouteNavigator(this))
{
    // The view does not exist yet and misses this push; its constructor picks the route up through
    // syncExisting().
    _navigator->push(initialRoute, arguments);
    // Registered before the first page is built, so that page can read its data.
    Routes::registerNested(id, _navigator);
    _view = new NavigatorView(_navigator, std::move(pages), id, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
}

LocalRoute::~LocalRoute()
{
    // The navigator is a child of this widget, so it is still alive here.
    Routes::unregisterNested(_id, _navigator);
}
