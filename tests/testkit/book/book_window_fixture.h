#pragma once

#include "module/book/book_manager.h"
#include "testkit/book/book_store_fixture.h"
#include "tool/toast/toasts.h"
#include "widget/window_fixture.h"

#include <QStringList>

#include <memory>

// The program's window (navigator, overlay) over the real managers, worker and sync engine of a
// writer database of the test's own; the toasts shown are recorded.
class BookWindowFixture : public BookStoreFixture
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
        window.reset();
        QCoreApplication::processEvents();
        BookStoreFixture::TearDown();
    }

    std::int64_t newBook(const QString &name)
    {
        return waitFor(bookManager().create(name, FileValue {}, QString())).id;
    }

    // The open dialog of the type, waited for.
    template<typename D> D *openDialog() { return openDialogIn<D>(window->window); }

    // Lets the window's routes build and the views settle.
    static void settle(int ms = 50) { settleEvents(ms); }

    std::unique_ptr<TestWindow> window;
    QObject toastContext;
    QStringList toasts;
};
