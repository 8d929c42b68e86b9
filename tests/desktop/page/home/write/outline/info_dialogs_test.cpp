/*
 * Opens three dialogs of the writing page over a real book store: a chapter's figures, the word
 * counts of a text, and the layout of a whole book. Chapters are made through the fixture's
 * manager, and the dialogs are then read through their labels and switches. An open dialog hands
 * back a completion that ends with its result, so the tests hold on to it while they act. The
 * layout test also goes back to the store to see which chapters changed.
 */
#include "desktop/page/home/write/outline/book_composing_dialog.h"
#include "desktop/page/home/write/outline/write_chapter_info_dialog.h"
#include "desktop/page/home/write/outline/write_words_info_dialog.h"
#include "module/book/chapter_manager.h"
#include "testkit/book/book_window_fixture.h"
#include "testkit/hostile_text.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InfoDialogsTest : public BookWindowFixture
{
protected:
    // Built on the clock inherited from the fixture, which as part of the base exists before this
    // member and outlives it.
    ChapterManager chapters {&clock};
};

TEST_F(InfoDialogsTest, ChapterInfoShowsTheStoredChaptersFigures)
{
    const std::int64_t book = newBook(QStringLiteral("长夜"));
    // 1,500 Chinese characters are 4,500 bytes in UTF-8.
    const QString content = QString(1500, QChar(u'夜'));
    // The word count is passed in as 12345 although the text has 1500 characters, which shows that
    // the dialog prints the stored figure and does not count again.
    const std::int64_t id
        = waitFor(chapters.createNewChapter(book, 0, QStringLiteral("第一章 雨夜"), content, false, 12345))
              .id;
    const ChapterInfoVo info = *chapters.getChapterDetail(id);

    auto *dialog = new WriteChapterInfoDialog(info, uid);
    auto completion = dialog->open();
    ASSERT_NE(openDialog<WriteChapterInfoDialog>(), nullptr);
    QStringList shown;
    for (QLabel *value : dialog->values())
        shown << value->text();
    // 4,500 bytes / 1,024 = 4.394, shown as 4.39 K. The times are eight hours ahead of UTC:
    // 1,700,000,000 seconds is 22:13:20 on 14 November there, and 06:13:20 the next day here.
    EXPECT_EQ(shown,
        QStringList({QStringLiteral("第一章 雨夜"), QStringLiteral("12,345字"), QStringLiteral("4.39 K"),
            QStringLiteral("2023.11.15 06:13:20"), QStringLiteral("2023.11.15 06:13:20")}));
    ASSERT_NE(dialog->cannotSyncLink(), nullptr);
    EXPECT_EQ(dialog->cannotSyncLink()->text(), QStringLiteral("章节内容无法同步？"));

    // The link asks first; cancelling sends nothing.
    auto asking = dialog->askForceSync();
    auto *question = openDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), QStringLiteral("内容无法同步"));
    question->onCancel();
    // The answer is awaited after the cancel; waiting for it earlier would block with nobody left
    // to press the button.
    EXPECT_FALSE(waitFor(std::move(asking)));
    dialog->dismiss();
}

// A chapter's title may come from another device: shown as written.
TEST_F(InfoDialogsTest, ChapterInfoShowsMarkupInTheTitleAsWritten)
{
    const std::int64_t book = newBook(QStringLiteral("长夜"));
    for (const testkit::HostileText &c : testkit::hostileTexts()) {
        SCOPED_TRACE(c.name);
        const std::int64_t id
            = waitFor(chapters.createNewChapter(book, 0, c.brief, QStringLiteral("正文"), false, 2)).id;
        auto *dialog = new WriteChapterInfoDialog(*chapters.getChapterDetail(id), uid);
        auto completion = dialog->open();
        ASSERT_NE(openDialog<WriteChapterInfoDialog>(), nullptr);
        ASSERT_FALSE(dialog->values().isEmpty());
        EXPECT_EQ(dialog->values().first()->text(), c.brief);
        // The other rows are checked too, because a QLabel left on automatic format turns text
        // that looks like markup into rich text.
        for (QLabel *value : dialog->values())
            EXPECT_TRUE(testkit::showsAsWritten(value));
        dialog->dismiss();
    }
}

TEST_F(InfoDialogsTest, ChapterInfoRowsForUnsavedChaptersAndGuests)
{
    struct Case
    {
        const char *name;
        std::int64_t id;
        qint64 uid;
        std::int64_t updatedAt;
        QString edited;
        bool link;
    };
    // The link needs both a chapter id and an account id: 7 with 5 shows it, while 7 with 0 or 0
    // with 5 does not. An edit time of 0 reads as none and has no effect on the link.
    const QList<Case> cases {
        {"signed-in account", 7, 5, 1'700'000'000'000, QStringLiteral("2023.11.15 06:13:20"), true},
        {"never saved", 7, 5, 0, QStringLiteral("无"), true},
        {"offline guest", 7, 0, 1'700'000'000'000, QStringLiteral("2023.11.15 06:13:20"), false},
        {"chapter without id", 0, 5, 0, QStringLiteral("无"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChapterInfoVo info;
        info.id = c.id;
        info.title = QStringLiteral("第二章");
        info.wordCount = 999;
        info.content = QStringLiteral("abc");
        info.createdAt = 1'700'000'000'000;
        info.updatedAt = c.updatedAt;
        // The rows come from the chapter alone, without the account; the uid matters when the
        // dialog is built, for the link.
        const QList<QPair<QString, QString>> rows = WriteChapterInfoDialog::rows(info);
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows.at(1).second, QStringLiteral("999字"));
        EXPECT_EQ(rows.at(2).second, QStringLiteral("3 B"));
        EXPECT_EQ(rows.at(4), qMakePair(QStringLiteral("最新编辑"), c.edited));
        auto *dialog = new WriteChapterInfoDialog(info, c.uid);
        auto completion = dialog->open();
        EXPECT_EQ(dialog->cannotSyncLink() != nullptr, c.link);
        dialog->dismiss();
        settle();
    }
}

TEST_F(InfoDialogsTest, WordCountsOfTheTextAsItWasWhenTheDialogOpened)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList values; // words, characters, paragraphs, Chinese, English
    };
    // Words count what is not white space, in UTF-16 units: the last text has 2 + 2 (emoji) + 4 +
    // 3 + 2 = 13. Characters add the white space, 7 more, for 20. Blank lines are no paragraphs,
    // Chinese counts characters (2 + 3 = 5), and English counts runs of letters (rain, ok).
    const QList<Case> cases {
        {"empty", QString(), {"0", "0", "0", "0", "0"}},
        {"only spaces and breaks", QStringLiteral(" \n　\t\n\n  "), {"0", "8", "0", "0", "0"}},
        {"word, space, two Chinese", QStringLiteral("Hello 你好"), {"7", "8", "1", "2", "1"}},
        {"paragraphs with full-width indent and emoji", QStringLiteral("　　夜色😀 rain\n\n　　第二段ok"),
            {"13", "20", "2", "5", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text; // heap copy, as the editor hands it over
        auto *dialog = new WriteWordsInfoDialog(text);
        auto completion = dialog->open();
        ASSERT_TRUE(waitUntil([&] { return dialog->isStarted(); }));
        EXPECT_EQ(dialog->valueTexts(), c.values);
        // Appending detaches this string from whatever shared its data, so the dialog must show
        // the figures of the text it was given.
        text.append(QStringLiteral("更多"));
        EXPECT_EQ(dialog->valueTexts(), c.values) << "later edits do not reach the counts";
        dialog->dismiss();
        settle();
    }
}

TEST_F(InfoDialogsTest, WholeBookLayoutStartsFromItsOwnDefaultsEveryTime)
{
    const std::int64_t book = newBook(QStringLiteral("长夜"));
    // Holds one case for each option: a double space to shrink, lines without indent, and a blank
    // line to keep or drop.
    const QString messy = QStringLiteral("第一段  多余\n\n第二段");
    const std::int64_t messyId
        = waitFor(chapters.createNewChapter(book, 0, QStringLiteral("第一章"), messy, false, 8)).id;
    // Already indented, so it shows that the layout does not add a second indent.
    const QString tidy = QStringLiteral("　　整齐");
    const std::int64_t tidyId
        = waitFor(chapters.createNewChapter(book, 0, QStringLiteral("第二章"), tidy, false, 2)).id;
    const std::int64_t otherBook = newBook(QStringLiteral("别的书"));
    const std::int64_t otherId
        = waitFor(chapters.createNewChapter(otherBook, 0, QStringLiteral("外"), messy, false, 8)).id;

    auto *dialog = new BookComposingDialog(book);
    auto completion = dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isStarted(); }));
    EXPECT_TRUE(dialog->indent());
    EXPECT_TRUE(dialog->removeSpaces());
    EXPECT_EQ(dialog->keepLine(), -1);
    // The switch moves keepLine from -1 to 1, which is why one blank line is expected in the
    // result below.
    dialog->blankLineSwitch()->press();
    EXPECT_EQ(dialog->keepLine(), 1);
    EXPECT_TRUE(dialog->blankLineSwitch()->value());
    dialog->startButton()->press();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(completion.peek()->toBool(), true);
    // The double space became one and each line gained two full-width spaces, the kept blank line
    // included. The store is read without waiting, as the dialog completes after the chapters are
    // written.
    EXPECT_EQ(chapters.getChapterContent(messyId), QStringLiteral("　　第一段 多余\n　　\n　　第二段"));
    EXPECT_EQ(chapters.getChapterContent(tidyId), tidy);
    EXPECT_EQ(chapters.getChapterContent(otherId), messy) << "another book is not touched";
    EXPECT_TRUE(toasts.contains(QStringLiteral("书籍排版完成")))
        << toasts.join(QLatin1Char('|')).toStdString();

    // The options are the dialog's own and are not kept.
    auto *again = new BookComposingDialog(book);
    auto reopened = again->open();
    ASSERT_TRUE(waitUntil([&] { return again->isStarted(); }));
    // The first dialog ended with the switch on and keepLine at 1, so a remembered choice would
    // show up here.
    EXPECT_EQ(again->keepLine(), -1);
    EXPECT_FALSE(again->blankLineSwitch()->value());
    again->dismiss();
}

} // namespace
