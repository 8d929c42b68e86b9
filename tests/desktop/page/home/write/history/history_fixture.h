#pragma once

#include "desktop/page/home/write/history/chapter_history_page.h"
#include "desktop/page/home/write/history/chapter_trash_page.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/book/book_store_fixture.h"
#include "tool/toast/toasts.h"
#include "util/novel/writes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"
#include "widget/window_fixture.h"

#include <memory>

// The program's window with the history and trash routes, over the real managers, worker and sync
// engine of a writer database of the test's own, with one book; failure toasts are recorded.
class HistoryFixture : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        window = std::make_unique<TestWindow>();
        delete window->view;
        view = new NavigatorView(window->navigator,
            PageTable({
                {ChapterHistoryPage::route, [] { return new ChapterHistoryPage; }, PageTransition::None, 0,
                    false},
                {ChapterTrashPage::route, [] { return new ChapterTrashPage; }, PageTransition::None, 0,
                    false},
            }),
            std::nullopt, window->window);
        view->setGeometry(window->window->rect());
        view->show();
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                if (kind == Toasts::Fail)
                    failures << text;
            });
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QString())).id;
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        BookStoreFixture::TearDown();
    }

    std::int64_t chapter(std::int64_t volumeId, const QString &title, const QString &text)
    {
        return waitFor(chapters.createNewChapter(bookId, volumeId, title, text, false, text.size())).id;
    }

    BookChapterPo row(std::int64_t id) { return chapters.getChapterIgnoreTrashed(id).value(); }

    // Saves the text as the chapter's content, keeping `kept` as a version the way the editor keeps
    // the text it replaces; a second later each time, so that the versions' times differ.
    void save(std::int64_t id, const QString &text, std::optional<QString> kept)
    {
        clock.now += 1000;
        const DocumentClient record = waitFor(syncManager().getDocumentClient(id)).value();
        ChapterEdit edit;
        edit.content = text;
        edit.wordCount = Writes::wordCount(text);
        edit.updatedAt = clock.now;
        if (kept) {
            edit.historyFile = row(id).history;
            edit.historyContent = *kept;
        }
        waitFor(chapters.modifyChapter(record, edit));
    }

    // The page of the type on top of the window's navigator, waited for.
    template<typename P> P *topPage()
    {
        P *page = nullptr;
        waitUntil([&] {
            page = qobject_cast<P *>(view->topWidget());
            return page && page->isReady();
        });
        return page;
    }

    ChapterManager chapters {&clock};
    VolumeManager volumes {&clock};
    BookManager books {&clock};
    std::unique_ptr<TestWindow> window;
    NavigatorView *view = nullptr;
    QObject toastContext;
    QStringList failures;
    std::int64_t bookId = 0;
};
