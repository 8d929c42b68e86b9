#pragma once

#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/outline_manager.h"
#include "module/editor/input_area_core.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/toast/toasts.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QSemaphore>

#include <memory>

// A writing page over a real worker and sync engine: the editor controller with its editor widget,
// and the open book. The author's answers to dialogs are scripted; the clock and timers are the
// test's.
class SessionFixture : public BookStoreFixture
{
protected:
    struct Dialog
    {
        QString title;
        QString text;
    };

    void SetUp() override
    {
        BookStoreFixture::SetUp();
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
        editor = std::make_unique<Editor>(&controller);
        editor->resize(600, 400);
        editor->show();
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    void TearDown() override
    {
        closePage();
        BookStoreFixture::TearDown();
    }

    // Closes the page as the program does: the open book is let go, then the editor goes, handing
    // over what it holds; the book stays until its sessions have stored it.
    void closePage()
    {
        QPointer<WriterModel> book(model.get());
        WriterModel::release(std::move(model));
        editor.reset();
        controller.clearSessions();
        // A book that outlives the wait is deleted.
        if (book && !waitGone(book))
            delete book.data();
    }

    // Runs the event loop, and the test's scheduler in it, until the object has been deleted.
    template<typename T> bool waitGone(const QPointer<T> &object)
    {
        return waitUntil([&] {
            QMetaObject::invokeMethod(
                &context, [this] { scheduler.advance(0); }, Qt::QueuedConnection);
            return object.isNull();
        });
    }

    // The open book of a page opened on the chapter.
    WriterModel &openBook(std::int64_t chapterId = 0)
    {
        WriteChapterParam param;
        param.bookId = bookId;
        param.chapterId = chapterId;
        model = std::make_unique<WriterModel>(param, &controller, &clock, &scheduler);
        model->confirm = [this](QString title, QString text, QString, QString) -> QCoro::Task<bool> {
            dialogs << Dialog {title, text};
            co_return copyOnConfirm;
        };
        model->prompt = [this](QString title, QString text) { prompts << Dialog {title, text}; };
        return *model;
    }

    WriteChapterParam chapterParam(std::int64_t chapterId) const
    {
        WriteChapterParam param;
        param.bookId = bookId;
        param.chapterId = chapterId;
        return param;
    }

    std::int64_t createChapter(const QString &title, const QString &content, std::int64_t cursor = -1)
    {
        NewChapterOptions options;
        options.inputCursor = cursor;
        return waitFor(chapters.createNewChapter(bookId, 0, title, content, false, content.size(), options))
            .id;
    }

    // Opens the page on the chapter (the page opens it as it gets ready), or the chapter in the open
    // page.
    ChapterSession *openChapter(std::int64_t chapterId)
    {
        if (!model) {
            openBook(chapterId);
            waitFor(model->ready());
            if (!waitUntil([this, chapterId] {
                    return controller.currentSession() && controller.currentSession()->editId() == chapterId;
                }))
                return nullptr;
        } else if (!waitFor(model->openChapter(chapterParam(chapterId)))) {
            return nullptr;
        }
        return qobject_cast<ChapterSession *>(controller.currentSession());
    }

    InputAreaCore *input(const EditSession *session) { return controller.inputCoreOf(session); }

    BookChapterPo row(std::int64_t id) { return chapters.getChapterIgnoreTrashed(id).value(); }

    qint64 changedOf(std::int64_t id)
    {
        return scalar(QStringLiteral("SELECT `changed` FROM `document` WHERE `id` = %1").arg(id));
    }

    // Another device's save of the chapter, started against its current record (not waited for).
    QCoro::Task<DocumentSpecialClient> saveElsewhere(
        std::int64_t id, std::optional<QString> title = std::nullopt)
    {
        const std::optional<DocumentClient> fresh = waitFor(syncManager().getDocumentClient(id));
        ChapterEdit other;
        other.title = std::move(title);
        other.content = elsewhereText;
        other.wordCount = elsewhereText.size();
        other.updatedAt = clock.now + 5;
        return chapters.modifyChapter(*fresh, other);
    }
    const QString elsewhereText = QStringLiteral("另一台设备的文字");

    // Holds the worker until released, as a slow disk would.
    void holdWorker()
    {
        QObject *workerLoop = QAbstractEventDispatcher::instance(process->workerThread());
        QSemaphore *gate = &_gate;
        QMetaObject::invokeMethod(
            workerLoop, [gate] { gate->acquire(); }, Qt::QueuedConnection);
    }
    void releaseWorker() { _gate.release(); }

    static ArticleUpdate update(
        std::optional<QString> title, std::optional<QString> content, bool force = false)
    {
        ArticleUpdate u;
        u.title = std::move(title);
        if (content) {
            u.content = *content;
            u.words = int(content->size());
            u.cursor = int(content->size());
        }
        u.force = force;
        return u;
    }

    ChapterManager chapters {&clock};
    OutlineManager outlines {&clock};
    BookManager books {&clock};
    ManualScheduler scheduler;
    EditController controller;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<WriterModel> model;
    std::int64_t bookId = 0;
    QObject context;
    QStringList toasts;
    QList<Dialog> dialogs;
    QList<Dialog> prompts;
    bool copyOnConfirm = false;

private:
    QSemaphore _gate;
};
