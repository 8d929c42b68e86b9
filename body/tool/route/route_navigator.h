#pragma once

#include "tool/route/route.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// A stack of routes. The root navigator shows the pages of the page table; nested navigators (by a
// small integer id) change the content of one area in place. Views follow the signals.
class RouteNavigator : public QObject
{
    Q_OBJECT

public:
    explicit RouteNavigator(QObject *parent = nullptr);
    ~RouteNavigator() override;

    const QList<Route *> &routes() const { return _routes; }
    Route *top() const { return _routes.isEmpty() ? nullptr : _routes.last(); }
    QString currentName() const;
    QString previousName() const { return _previousName; }
    QVariant currentArguments() const;

    Route *push(const QString &name, const QVariant &arguments = {}, RouteKind kind = RouteKind::Page);
    // Takes ownership of the route.
    Route *pushRoute(Route *route);
    // Replaces the top route (the replaced one completes with none).
    Route *replace(const QString &name, const QVariant &arguments = {});

    bool canPop() const { return _routes.size() > 1; }
    // Closes the top route when its guard allows; answers whether it closed.
    bool maybePop(const QVariant &result = {});
    // Closes the top route unconditionally (nothing when only one route is left).
    bool pop(const QVariant &result = {});
    // Closes a route wherever it lies (a pop-up closed by its own button while not on top).
    void remove(Route *route, const QVariant &result = {});
    // Closes every route above the topmost page route.
    void closePopupsAbovePage();

    // Which page names the view of this navigator can build; unset means every name.
    void setKnownPages(std::function<bool(const QString &)> known) { _knownPages = std::move(known); }
    bool knowsPage(const QString &name) const { return !_knownPages || _knownPages(name); }

signals:
    void routePushed(Route *route);
    // Sent before the route is deleted.
    void routeRemoved(Route *route);
    // The top route changed: the new top, and whether a route was closed to reach it.
    void routingChanged(Route *top, bool back);

private:
    void takeAt(qsizetype index, const QVariant &result);

    QList<Route *> _routes;
    QString _previousName;
    std::function<bool(const QString &)> _knownPages;
};
