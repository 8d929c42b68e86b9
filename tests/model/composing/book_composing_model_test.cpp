/*
 * Checks how a book's chapters are laid out and written back to the store. Chapters are created
 * through the managers, the layout runs over a whole book, and the results are read from the
 * database rows and from each document's `changed` value. That value shows whether a chapter was
 * written at all, even where its text would look the same.
 */
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "model/composing/book_composing_model.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/book/book_store_fixture.h"

#include <gtest/gtest.h>

class BookComposingModelTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        book = waitFor(books.create(QStringLiteral("书"), FileValue {}, QString())).id;
        other = waitFor(books.create(QStringLiteral("别的书"), FileValue {}, QString())).id;
    }

    // The chapter goes in without a volume, and the length of its content serves as the word
    // count. The cursor travels in the options, so a test can see what the layout does to a
    // remembered caret.
    std::int64_t add(std::int64_t bookId, const QString &content, std::int64_t cursor = 0)
    {
        NewChapterOptions options;
        options.inputCursor = cursor;
        return waitFor(chapters.createNewChapter(
                           bookId, 0, QStringLiteral("章"), content, false, content.size(), options))
            .id;
    }

    BookChapterPo row(std::int64_t id)
    {
        // Reads the stored row directly and dereferences the result at once, so the id must belong
        // to an existing chapter.
        return *ChapterDao(WriterDatabaseUi::db().database()).getChapter(id);
    }

    BookManager books {&clock};
    ChapterManager chapters {&clock};
    std::int64_t book = 0;
    std::int64_t other = 0;
};

TEST_F(BookComposingModelTest, LaysOutTheBooksChaptersThatNeedIt)
{
    const std::int64_t loose = add(book, QStringLiteral(" 甲  乙 \n\n\n丙"), 3);
    const std::int64_t ready = add(book, QStringLiteral("　　已排好"));
    const std::int64_t elsewhere = add(other, QStringLiteral("别的书 "));
    ASSERT_EQ(row(loose).inputCursor, 3);
    const std::int64_t readyChanged = waitFor(syncManager().getDocumentClient(ready))->changed;
    const std::int64_t looseChanged = waitFor(syncManager().getDocumentClient(loose))->changed;

    // The result counts written chapters: `loose` is 1, `ready` needs no change, and `elsewhere`
    // belongs to the other book.
    EXPECT_EQ(waitFor(BookComposingModel::composeBook(book, true, true, 1)), 1);

    // The first line gets two ideographic spaces, its inner pair of spaces becomes one and the
    // trailing space goes. The two empty lines shrink to one, which holds just the indent.
    EXPECT_EQ(row(loose).content, QStringLiteral("　　甲 乙\n　　\n　　丙"));
    EXPECT_EQ(row(loose).inputCursor, -1) << "the remembered caret no longer fits the text";
    EXPECT_EQ(row(ready).content, QStringLiteral("　　已排好"));
    EXPECT_EQ(waitFor(syncManager().getDocumentClient(ready))->changed, readyChanged)
        << "a chapter already laid out is not written";
    EXPECT_GT(waitFor(syncManager().getDocumentClient(loose))->changed, looseChanged);
    EXPECT_EQ(row(elsewhere).content, QStringLiteral("别的书 ")) << "another book is not touched";
}

TEST_F(BookComposingModelTest, ABookAlreadyLaidOutWritesNothing)
{
    const std::int64_t id = add(book, QStringLiteral("　　一\n　　二"));
    const std::int64_t changed = waitFor(syncManager().getDocumentClient(id))->changed;
    EXPECT_EQ(waitFor(BookComposingModel::composeBook(book, true, false, -1)), 0);
    EXPECT_EQ(waitFor(syncManager().getDocumentClient(id))->changed, changed);
    EXPECT_EQ(waitFor(BookComposingModel::composeBook(other, true, false, -1)), 0)
        << "a book without chapters";
}

TEST_F(BookComposingModelTest, AChapterSavedDuringTheLayoutKeepsItsNewerText)
{
    const std::int64_t saved = add(book, QStringLiteral(" 甲  乙 "));
    const std::int64_t quiet = add(book, QStringLiteral(" 丙 "));
    // Calling layOut and storeLaidOut separately leaves a gap in which a save can be placed. Two
    // results are ready here, but storing returns 1, because the chapter saved in between is
    // skipped.
    const QList<BookComposingModel::LaidOut> laidOut
        = BookComposingModel::layOut(WriterDatabaseUi::db().database().path(), book, true, true, 1);
    ASSERT_EQ(laidOut.size(), 2);

    // The author's save lands between the reading and the writing.
    ChapterEdit edit;
    edit.content = QStringLiteral(" 甲  乙 丁");
    edit.updatedAt = clock.now;
    waitFor(chapters.modifyChapter(waitFor(syncManager().getDocumentClient(saved)).value(), edit));

    EXPECT_EQ(waitFor(BookComposingModel::storeLaidOut(laidOut)), 1);
    EXPECT_EQ(row(saved).content, QStringLiteral(" 甲  乙 丁")) << "the save is not overwritten";
    EXPECT_EQ(row(quiet).content, QStringLiteral("　　丙"));
}
