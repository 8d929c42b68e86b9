#pragma once

#include "desktop/page/home/bookshelf/vm/bookshelf_route_view_vm.h"
#include "widget/page/base_state.h"

class LocalRoute;

// The bookshelf tab: a nested navigator (id 2) whose start page is the shelf; its sub-pages open
// on it. While another home tab shows, or another page covers the home frame, the shelf's watchers
// hold their refreshes back.
class BookshelfRouteView : public StateOf<BookshelfRouteViewVm>
{
    Q_OBJECT

public:
    static constexpr int navigatorId = 2;

    explicit BookshelfRouteView(QWidget *parent = nullptr);
    ~BookshelfRouteView() override;

    // Opens a page of this navigator for the group (0: the shelf itself); completes when it closes.
    static QCoro::Task<> openForGroup(QString page, std::int64_t groupId);

    LocalRoute *localRoute() const { return _route; }
    // The shelf shows at its top, with no page of this navigator over it.
    bool showsOpening() const;
    // The home pager tells the tab whether it is the one on screen.
    void setTabVisible(bool visible);

protected:
    BaseViewModel *createVM() override { return new BookshelfRouteViewVm; }
    void initState() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateVisible();

    LocalRoute *_route = nullptr;
    bool _tabVisible = true;
    // Hidden with what holds it: another tab or a page over the home frame.
    bool _covered = false;
};
