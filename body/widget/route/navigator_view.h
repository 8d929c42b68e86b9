#pragma once

#include "tool/route/route_navigator.h"
#include "widget/route/page_table.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

// Shows the routes of one navigator: every route widget fills the view; routes are visible from the
// top down to the first one that covers what is below. Pop-up routes bring their own widget (the
// route's view); pages are built from the page table, or show "未注册的路由 route:<name>".
class NavigatorView : public QWidget
{
    Q_OBJECT

public:
    NavigatorView(RouteNavigator *navigator, PageTable table, std::optional<int> routeId = std::nullopt,
        QWidget *parent = nullptr);
    ~NavigatorView() override;

    RouteNavigator *navigator() const { return _navigator; }
    QWidget *widgetOf(Route *route) const { return _widgets.value(route); }
    // The widget of the top route.
    QWidget *topWidget() const;
    // Attaches widgets for routes that were pushed before the view existed.
    void syncExisting();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onPushed(Route *route);
    void onRemoved(Route *route);
    void relayout();
    QWidget *buildPage(Route *route, bool &covers, PageTransition &transition, int &durationMs);

    QPointer<RouteNavigator> _navigator;
    PageTable _table;
    std::optional<int> _routeId;
    QHash<Route *, QWidget *> _widgets;
    // The routes of _widgets, oldest first (the navigator may be gone before this view).
    QList<Route *> _pushOrder;
    QHash<Route *, bool> _covers;
};

// The page shown for a name no definition has.
class UnknownRoutePage : public QWidget
{
    Q_OBJECT

public:
    explicit UnknownRoutePage(const QString &name, QWidget *parent = nullptr);
    QString text() const;
};

// Shown in place of a page that failed to build: the error text.
class ErrorBox : public QWidget
{
    Q_OBJECT

public:
    explicit ErrorBox(const QString &text, QWidget *parent = nullptr);
    QString text() const;
};
