/*
 * Gives the global search tests a stored book with two volumes, helpers to write and read its
 * chapters, and a record of the toasts. SetUp waits for each creation in turn, because the volumes
 * need the book's id. A test adds text with chapter(), lets the page change it and reads the
 * result back with stored().
 */
#pragma once

#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "testkit/book/book_store_fixture.h"
#include "tool/toast/toasts.h"

#include <QStringList>

// One book with two volumes over the real managers, worker and sync engine; the toasts shown are kept.
class GlobalSearchFixture : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QString())).id;
        first = waitFor(volumes.createVolume(bookId, QStringLiteral("上卷"))).id;
        second = waitFor(volumes.createVolume(bookId, QStringLiteral("下卷"))).id;
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    std::int64_t chapter(std::int64_t volumeId, const QString &title, const QString &content)
    {
        return waitFor(chapters.createNewChapter(bookId, volumeId, title, content, false, content.size())).id;
    }

    BookChapterPo stored(std::int64_t chapterId)
    {
        const std::optional<BookChapterPo> row = chapters.getChapterIgnoreTrashed(chapterId);
        // A missing chapter fails the test here, and the empty row returned instead lets it run
        // on.
        EXPECT_TRUE(row.has_value());
        return row.value_or(BookChapterPo {});
    }

    BookManager books {&clock};
    VolumeManager volumes {&clock};
    ChapterManager chapters {&clock};
    std::int64_t bookId = 0;
    std::int64_t first = 0;
    std::int64_t second = 0;
    // Qt cuts the toast connection when this context is destroyed, so the shared Toasts instance
    // can't call into a fixture that is gone.
    QObject toastContext;
    QStringList toasts;
};
