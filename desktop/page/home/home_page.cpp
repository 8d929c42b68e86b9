/*
 * Puts the home page together and connects its view model to the parts. A tab switch travels from
 * the view model's currentIndexChanged to the body's showTab, and sign-in and notice requests
 * arrive as signals too. The menu works on the same view model, while the shop dialog gets a
 * callback that leads back to the bookshelf.
 */
#include "home_page.h"

#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/home_body_view.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/user/notice_info_dialog.h"
#include "desktop/page/home/user/stone_shop_dialog.h"
#include "desktop/page/home/user/vm/gesture_routes.h"
#include "module/helper/gesture_lock.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "widget/page/page_sight.h"
#include "widget/scaffold/page_scaffold.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

HomePage::HomePage(QWidget *parent)
    : StateOf<HomePageVm>(parent)
    , _sight(new PageSight(this, [this] { return showsOpening(); }))
{
    markAsPage();
}

bool HomePage::showsOpening() const
{
    // There is no body before initState and no shelf before tab 0 was first shown; either case
    // counts as not showing the opening state.
    BookshelfRouteView *shelf = _body ? _body->bookshelf() : nullptr;
    return shelf && _body->currentTab() == 0 && shelf->showsOpening();
}

HomePage::~HomePage()
{
    disposeState();
}

void HomePage::initState()
{
    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 8, 8);
    row->setSpacing(0);
    _menu = new HomeMenuView(*vm());
    _menu->start();
    row->addWidget(_menu);
    // The starting tab is handed over here because the signal connected below reports only later
    // switches.
    _body = new HomeBodyView(vm()->currentIndex());
    row->addWidget(_body, 1);
    PageScaffold::Options options;
    options.showCaption = true;
    auto *scaffold = new PageScaffold(frame, options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    connect(vm(), &HomePageVm::currentIndexChanged, _body, &HomeBodyView::showTab);
    connect(vm(), &HomePageVm::signInRequested, this, &HomePage::openSignIn);
    // The tasks tab's "未完成": the shop closes and the bookshelf shows.
    QPointer<HomePageVm> home(vm());
    // The callback is given to the dialog class and not to an object of this page, so it can be
    // called after the page is gone. The guard then skips the tab switch, but the route back is
    // still taken.
    StoneShopDialog::setRouterToBookShelf([home] {
        if (home)
            home->switchTab(0);
        Routes::routeBackPage();
    });
    connect(vm(), &HomePageVm::noticesRequested, this,
        [] { detachLogged(NoticeInfoDialog::showNotices(), QStringLiteral("NoticeInfoDialog.show")); });
}

void HomePage::ready()
{
    StateOf<HomePageVm>::ready();
    if (_patternLockDone)
        return;
    // Set before the lock is looked up, so a pattern lock that is set later does not bring up the
    // unlock at another ready of the same page.
    _patternLockDone = true;
    // With a pattern lock set, the unlock is asked for once per frame, without waiting for it.
    if (GestureLock::isSet())
        detachLogged(Routes::routeTo(GestureRoutes::recognize, int(GesturePageType::verify)),
            QStringLiteral("GestureRecognizePage.goto"));
}

void HomePage::openSignIn()
{
    // A sign-in route that can't be opened ends in a message, and no navigation is started.
    if (!Routes::canRouteTo(signInRoute)) {
        vm()->showFail(QStringLiteral("登录页面暂时无法打开"));
        return;
    }
    detachLogged(Routes::routeTo(signInRoute), QStringLiteral("LoginRoute.goto"));
}
