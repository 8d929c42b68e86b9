#pragma once

#include "data/api/api_wrapper.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "module/account/master_api_account.h"
#include "module/book/book_manager.h"
#include "testkit/app_service/loopback_server.h"
#include "testkit/book/book_window_fixture.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

// The app service that the program's REST client talks to for the whole run.
inline LoopbackServer &homeAppService()
{
    static auto *server = new LoopbackServer;
    return *server;
}

// The test window with the bookshelf tab.
class ShelfFixture : public BookWindowFixture
{
protected:
    // The program's REST client on the loopback app service (the home frame's notice centre and
    // update check ask it), once per process, whichever suite comes first.
    static void installAppApi()
    {
        if (ApiWrapper::isInstalled())
            return;
        qputenv("CORVANE_APP_HOST", homeAppService().base().toUtf8());
        MasterApiAccount::installApi();
    }

    void TearDown() override
    {
        delete route;
        route = nullptr;
        BookWindowFixture::TearDown();
    }

    // The bookshelf tab with its navigator in the window.
    void openShelf()
    {
        route = new BookshelfRouteView(window->window);
        route->setGeometry(window->window->rect());
        route->show();
        route->start();
        settle();
    }
    // The page on top of the bookshelf tab's navigator.
    QWidget *top() const { return route->localRoute()->view()->topWidget(); }

    BookshelfRouteView *route = nullptr;
};
