/*
 * Keeps a stack of owned routes and tells the views about changes by signals. Pops and removals
 * meet in takeAt, which completes the route's waiter, announces the removal and leaves the
 * deletion to the event loop. The bottom route can be replaced but not popped or removed.
 */
#include "tool/route/route_navigator.h"

RouteNavigator::RouteNavigator(QObject *parent)
    : QObject(parent)
{ }

RouteNavigator::~RouteNavigator()
{
    // The member list is emptied first, so code that runs during finish finds no routes here
    // instead of half-deleted ones.
    const auto routes = _routes;
    _routes.clear();
    for (auto *route : routes) {
        route->finish(QVariant());
        delete route;
    }
}

QString RouteNavigator::currentName() const
{
    return top() ? top()->name() : QString();
}

QVariant RouteNavigator::currentArguments() const
{
    return top() ? top()->arguments() : QVariant();
}

Route *RouteNavigator::push(const QString &name, const QVariant &arguments, RouteKind kind)
{
    return pushRoute(new Route(name, arguments, kind));
}

Route *RouteNavigator::pushRoute(Route *route)
{
    route->setParent(this);
    _previousName = currentName();
    _routes.append(route);
    emit routePushed(route);
    emit routingChanged(route, false);
    return route;
}

Route *RouteNavigator::replace(const QString &name, const QVariant &arguments)
{
    auto *route = new Route(name, arguments, RouteKind::Page, this);
    _previousName = currentName();
    Route *old = top();
    // The new route goes on before the old one leaves, so slots never see an empty stack: [A, B]
    // becomes [A, B, C], then [A, C].
    _routes.append(route);
    emit routePushed(route);
    if (old) {
        _routes.removeOne(old);
        old->finish(QVariant());
        emit routeRemoved(old);
        old->deleteLater();
    }
    emit routingChanged(route, false);
    return route;
}

bool RouteNavigator::maybePop(const QVariant &result)
{
    if (!canPop() || !top()->willPop())
        return false;
    return pop(result);
}

bool RouteNavigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    takeAt(_routes.size() - 1, result);
    return true;
}

void RouteNavigator::remove(Route *route, const QVariant &result)
{
    const auto index = _routes.indexOf(route);
    // Skips both the bottom route (0) and a route that is not in this stack (-1).
    if (index > 0)
        takeAt(index, result);
}

void RouteNavigator::closePopupsAbovePage()
{
    while (canPop() && !top()->isPage())
        pop();
}

void RouteNavigator::takeAt(qsizetype index, const QVariant &result)
{
    Route *route = _routes.takeAt(index);
    // The list is already one shorter here: of three routes, taking index 2 leaves size 2, so it
    // was the top; index 1 was not.
    const bool wasTop = index == _routes.size();
    if (wasTop)
        _previousName = route->name();
    route->finish(result);
    emit routeRemoved(route);
    route->deleteLater();
    if (wasTop)
        emit routingChanged(top(), true);
}
