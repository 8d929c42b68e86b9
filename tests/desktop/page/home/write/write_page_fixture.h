#pragma once

#include "desktop/page/home/write/write_page.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/write/session/article_session.h"
#include "module/write/session/writer_model.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/wait.h"
#include "tool/toast/toasts.h"
#include "widget/editor/edit_controller.h"

#include <QInputMethodEvent>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

// The writing page over a real worker, sync engine and book store, with one book.
class WritePageTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    std::int64_t createChapter(const QString &title, const QString &content)
    {
        return waitFor(chapters.createNewChapter(bookId, 0, title, content, false, content.size())).id;
    }

    // A page is closed once its sessions' saves have come back, as the program leaves the page: a
    // save still on its way would be cut off by the end of the test, not by the page.
    struct ClosePage
    {
        void operator()(WritePage *page) const
        {
            WriterModel *model = page->vm()->writerModel();
            waitUntil([model] {
                if (!model)
                    return true;
                const QList<ArticleSession *> sessions = model->sessions();
                return std::none_of(sessions.begin(), sessions.end(),
                    [](const ArticleSession *session) { return session->isSaving(); });
            });
            delete page;
        }
    };

    std::unique_ptr<WritePage, ClosePage> openPage(std::int64_t chapterId = 0, int width = 1200)
    {
        WriteChapterParam param;
        param.bookId = bookId;
        param.chapterId = chapterId;
        std::unique_ptr<WritePage, ClosePage> page(new WritePage(param));
        page->resize(width, 800);
        page->start();
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->isReady(); }));
        return page;
    }

    // Text committed by an input method, as Chinese is typed.
    static void commit(QWidget *field, const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
    }

    static bool shows(WritePage &page, std::int64_t chapterId)
    {
        return waitUntil([&] {
            const EditSession *session = page.editController()->currentSession();
            return session && session->editId() == chapterId && page.editController()->inputOpt();
        });
    }

    BookManager books {&clock};
    ChapterManager chapters {&clock};
    std::int64_t bookId = 0;
    QObject context;
    QStringList toasts;
};
