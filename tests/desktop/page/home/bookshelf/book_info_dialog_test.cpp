/*
 * Opens the book information dialog on real stored books and compares its texts with what was
 * written. One test follows a book from creation through an edit to its deletion while the dialog
 * stays open; the other shows the texts of a book without chapters.
 */
#include "desktop/page/home/bookshelf/book_info_dialog.h"
#include "module/book/chapter_manager.h"
#include "shelf_fixture.h"

#include <gtest/gtest.h>

namespace {

class BookInfoDialogTest : public ShelfFixture
{
protected:
    ChapterManager chapters;
};

TEST_F(BookInfoDialogTest, ShowsTheBooksFiguresAndClosesWhenTheBookIsDeleted)
{
    const qint64 book = newBook(QStringLiteral("长夜"));
    // The last argument is the word count, given apart from the two-character text: 12345 is shown
    // shortened as 1.2万字.
    const qint64 chapter = waitFor(chapters.createNewChapter(book, 0, QStringLiteral("第1章 雨夜"),
                                       QStringLiteral("正文"), false, 12345))
                               .id;
    // Names the chapter that the dialog's update line is expected to show.
    waitFor(bookManager().modifyLastWriteChapter(book, chapter));
    const BookStatVo stat = bookManager().getBookStatVo(book);
    ASSERT_EQ(stat.chapterCount, 1);

    auto *dialog = new BookInfoDialog(book);
    auto completion = dialog->open();
    // The texts are filled from loaded data, so being started is not enough to read them.
    ASSERT_TRUE(waitUntil([&] { return dialog->isStarted() && dialog->vm()->loaded(); }));
    EXPECT_EQ(dialog->nameText(), QStringLiteral("长夜"));
    EXPECT_TRUE(dialog->timeText().endsWith(QStringLiteral(" 创建"))) << dialog->timeText().toStdString();
    // The volume count comes from the statistics, as the test creates no volume itself.
    EXPECT_EQ(dialog->infoText(), QStringLiteral("%1卷 · 1章 · 1.2万字").arg(stat.volumeCount));
    EXPECT_TRUE(dialog->chapterText().endsWith(QStringLiteral(" 更新：第1章 雨夜")))
        << dialog->chapterText().toStdString();
    EXPECT_EQ(dialog->introText(), QStringLiteral("还没有填写书籍简介~"));

    // The intro written elsewhere reaches the open summary.
    waitFor(bookManager().modifyInfo(book, std::nullopt, std::nullopt, QStringLiteral("一场雨")));
    EXPECT_TRUE(waitUntil([&] { return dialog->introText() == QStringLiteral("一场雨"); }));

    waitFor(bookManager().remove({book}));
    // Nothing dismisses the dialog here; its completion shows that it closed by itself on the
    // deletion.
    EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("书籍被删除")});
}

TEST_F(BookInfoDialogTest, ABookNeverWrittenAsksForAChapter)
{
    const qint64 book = newBook(QStringLiteral("空书"));
    auto *dialog = new BookInfoDialog(book);
    auto completion = dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isStarted() && dialog->vm()->loaded(); }));
    EXPECT_EQ(dialog->chapterText(), QStringLiteral("没有最近码字章节，赶快去更新吧！"));
    EXPECT_TRUE(dialog->infoText().endsWith(QStringLiteral("0章 · 0字"))) << dialog->infoText().toStdString();
    dialog->dismiss();
}

} // namespace
