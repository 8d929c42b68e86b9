#pragma once

#include "widget/route/page_table.h"

#include <QVariant>
#include <QWidget>

class NavigatorView;
class RouteNavigator;

// A nested navigator identified by a small integer: it changes the content of one area in place and
// is reachable through Routes by its id while it is on screen.
class LocalRoute : public QWidget
{
    Q_OBJECT

public:
    LocalRoute(
        int id, PageTable pages, QString initialRoute, QVariant arguments = {}, QWidget *parent = nullptr);
    ~LocalRoute() override;

    int id() const { return _id; }
    RouteNavigator *navigator() const { return _navigator; }
    NavigatorView *view() const { return _view; }

private:
    int _id;
    RouteNavigator *_navigator;
    NavigatorView *_view;
};
