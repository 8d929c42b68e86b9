#pragma once

#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "module/book/book_manager.h"
#include "testkit/book/book_store_fixture.h"
#include "tool/toast/toasts.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"
#include "widget/window_fixture.h"

#include <QStringList>

#include <memory>

// The program's window (navigator, overlay) over the real managers, worker and sync engine of a
// writer database of the test's own; the toasts shown are recorded.
class ShelfFixture : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        window = std::make_unique<TestWindow>();
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    void TearDown() override
    {
        delete route;
        route = nullptr;
        window.reset();
        QCoreApplication::processEvents();
        BookStoreFixture::TearDown();
    }

    std::int64_t newBook(const QString &name)
    {
        return waitFor(bookManager().create(name, FileValue {}, QString())).id;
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

    // The open dialog of the type, waited for.
    template<typename D> D *openDialog() { return window->openDialog<D>(); }

    // Lets the window's routes build and the views settle.
    static void settle(int ms = 50)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::unique_ptr<TestWindow> window;
    BookshelfRouteView *route = nullptr;
    QObject toastContext;
    QStringList toasts;
};
