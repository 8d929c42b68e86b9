#pragma once

#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "module/book/book_manager.h"
#include "testkit/book/book_window_fixture.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

// The test window with the bookshelf tab.
class ShelfFixture : public BookWindowFixture
{
protected:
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
