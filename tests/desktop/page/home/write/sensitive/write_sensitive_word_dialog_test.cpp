/*
 * Works the sensitive-word dialog with mouse clicks and key presses over a writing page and checks
 * the editor's text, the stored chapter and the saved settings. The usual path is to open a page
 * on a chapter, open the dialog on that page's editor, choose the word sources, run the check, and
 * then rewrite, highlight or jump to the words found. The page has to be ready before the dialog
 * opens, and it is deleted only after waiting for its saves. Positions in the dialog count the
 * text without markup, whereas the editor's selections count it with markup.
 */
#include "desktop/page/home/write/sensitive/write_sensitive_word_dialog.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "module/book/chapter_manager.h"
#include "module/write/sensitive/write_sensitive.h"
#include "module/write/session/article_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_feature_registry.h"
#include "module/write/write_setting.h"
#include "testkit/book/book_window_fixture.h"
#include "tool/storage/local_value_storage.h"
#include "widget/editor/edit_controller.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The dialog over a writing page with one chapter, in the program's window; the built-in list is
// the program's (it holds 赌博 and 毒品).
class SensitiveWordDialogTest : public BookWindowFixture
{
protected:
    void SetUp() override
    {
        BookWindowFixture::SetUp();
        bookId = newBook(QStringLiteral("长夜"));
    }

    void TearDown() override
    {
        // The page is a child of the base fixture's window, so it is closed while that window is
        // still there.
        closePage();
        BookWindowFixture::TearDown();
    }

    void openPage(const QString &content)
    {
        chapterId = waitFor(
            chapters.createNewChapter(bookId, 0, QStringLiteral("第一章"), content, false, content.size()))
                        .id;
        WriteChapterParam param;
        param.bookId = bookId;
        param.chapterId = chapterId;
        page = new WritePage(param, window->window);
        page->resize(1036, 729);
        page->start();
        page->show();
        // The editor is asked for only once the page is ready. After that, the current session
        // must be the one of this chapter and accept input; text inserted or a dialog opened
        // earlier could miss the chapter.
        ASSERT_TRUE(waitUntil([&] {
            const EditSession *session = page->isReady() ? page->editController()->currentSession() : nullptr;
            return session && session->editId() == chapterId && page->editController()->inputOpt();
        }));
    }

    void closePage()
    {
        // Lets the call be repeated: a test may close the page inside its loop, and TearDown then
        // finds nothing to do.
        if (!page)
            return;
        WriterModel *model = page->vm()->writerModel();
        // Waits for running saves to end before the page and its sessions are deleted. The model
        // may be null, which counts as nothing to save.
        waitUntil([model] {
            const QList<ArticleSession *> sessions = model ? model->sessions() : QList<ArticleSession *>();
            return std::none_of(
                sessions.begin(), sessions.end(), [](const ArticleSession *s) { return s->isSaving(); });
        });
        delete page;
        page = nullptr;
    }

    // Usable only between openPage and closePage, as it reads the page without a null check.
    EditController *editor() const { return page->editController(); }

    WriteSensitiveWordDialog *open()
    {
        auto *dialog = new WriteSensitiveWordDialog(editor());
        // The result of open stays pending while the dialog is shown; keeping it in the fixture
        // means it isn't dropped when this helper returns.
        completions.append(dialog->open());
        WriteSensitiveWordDialog *shown = openDialog<WriteSensitiveWordDialog>();
        EXPECT_EQ(shown, dialog);
        return shown;
    }

    static void enter(WriteSensitiveWordDialog *dialog, const QString &text)
    {
        // Replaces what the field holds and submits it with Return, so one call can enter several
        // words joined by 、.
        QLineEdit *field = dialog->wordField();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static bool check(WriteSensitiveWordDialog *dialog, int view)
    {
        // The check ends later, so the view is waited for. False means that the view didn't come
        // in time, for example because the button was inactive.
        QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
        return waitUntil([&] { return dialog->shownView() == view; });
    }

    static QStringList hitRows(WriteSensitiveWordDialog *dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog->hitList()->count(); ++i)
            rows << dialog->hitList()->item(i)->text();
        return rows;
    }

    // No sensitive-word dialog is open any more, waited for.
    bool closed() const
    {
        // A closed dialog may still exist as a child of the window, so isOpen decides and not
        // whether one is found. With no dialog at all the answer is true as well.
        return waitUntil([&] {
            const QList<WriteSensitiveWordDialog *> dialogs
                = window->window->findChildren<WriteSensitiveWordDialog *>();
            return std::none_of(dialogs.begin(), dialogs.end(),
                [](const WriteSensitiveWordDialog *d) { return d->isOpen(); });
        });
    }

    // The stored markup puts 3 characters before the text and 1 after it, which shifts the
    // editor's positions against those of the clean text.
    static QString bold(const QString &text) { return QStringLiteral("«粗»") + text + QStringLiteral("‼"); }

    ChapterManager chapters {&clock};
    std::int64_t bookId = 0;
    std::int64_t chapterId = 0;
    WritePage *page = nullptr;
    QList<Completer<QVariant>> completions;
};

TEST_F(SensitiveWordDialogTest, StartsPreparedAndChecksOnlyWithASourceOn)
{
    openPage(QStringLiteral("正文里有赌博。"));
    WriteSensitiveWordDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shownView(), WriteSensitiveWordDialogVm::preparation);
    EXPECT_TRUE(dialog->systemRow()->isChecked());
    EXPECT_FALSE(dialog->customRow()->isChecked());
    EXPECT_FALSE(dialog->realTimeSwitch()->isChecked());
    EXPECT_TRUE(dialog->checkButton()->isEnabled());

    QTest::mouseClick(dialog->systemRow(), Qt::LeftButton);
    EXPECT_FALSE(dialog->systemRow()->isChecked());
    EXPECT_EQ(kv().getBool(QStringLiteral("detectSystemType")), std::optional<bool>(false));
    // Switching one source stores both values, so the custom source has a stored false without
    // having been clicked.
    EXPECT_EQ(kv().getBool(QStringLiteral("detectCustomType")), std::optional<bool>(false));
    EXPECT_FALSE(dialog->checkButton()->isEnabled()) << "no source on: 开始检测 is inactive";
    QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
    // The click above does nothing on an inactive button, so the view model is also called
    // directly: it must refuse by itself when no source is on.
    waitFor(dialog->vm()->checkSensitiveWord());
    EXPECT_EQ(dialog->shownView(), WriteSensitiveWordDialogVm::preparation);

    QTest::mouseClick(dialog->customRow(), Qt::LeftButton);
    EXPECT_TRUE(dialog->checkButton()->isEnabled());
    EXPECT_EQ(kv().getBool(QStringLiteral("detectCustomType")), std::optional<bool>(true));
    dialog->dismiss();
}

TEST_F(SensitiveWordDialogTest, OwnWordsAreStoredOnceAndChangeTheResult)
{
    openPage(QStringLiteral("我爱香蕉和苹果，香蕉真甜"));
    WriteSensitiveWordDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Turns the built-in list off and the own words on, so the counts below depend only on the
    // words entered here.
    QTest::mouseClick(dialog->systemRow(), Qt::LeftButton);
    QTest::mouseClick(dialog->customRow(), Qt::LeftButton);

    // Tests the splitting at 、, the trimming of the space before 苹果 and the dropping of the
    // repeated 香蕉, which leaves two of the three pieces.
    enter(dialog, QStringLiteral("香蕉、 苹果、香蕉"));
    ASSERT_TRUE(waitUntil([&] { return dialog->chipWords().size() == 2; }));
    EXPECT_EQ(dialog->chipWords(), QStringList({QStringLiteral("香蕉"), QStringLiteral("苹果")}));
    EXPECT_TRUE(dialog->wordField()->text().isEmpty());
    enter(dialog, QStringLiteral("苹果、"));
    // Nothing is expected to change, so there is no condition to wait for and a fixed time has to
    // pass instead.
    settle(200);
    EXPECT_EQ(dialog->chipWords().size(), 2) << "a stored word is not stored again";
    enter(dialog, QStringLiteral("香"));
    settle(100);
    EXPECT_TRUE(toasts.contains(QStringLiteral("关键词不得少于两个字")));
    EXPECT_EQ(dialog->wordField()->text(), QStringLiteral("香")) << "a refused word stays in the field";
    {
        // A second lexicon reads the words by itself, so this covers what is stored and not just
        // the chips on display.
        WriteSensitive lexicon;
        EXPECT_EQ(waitFor(lexicon.getCustomWords()).size(), 2);
    }

    ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::wordsFound));
    EXPECT_EQ(dialog->resultText()->text(), QStringLiteral("本次检测， \n共发现敏感词 3处"));
    // Rows count characters from 1 in order of appearance: the first 香蕉 starts at index 2 and is
    // shown as 3, 苹果 at 5 as 6, and the second 香蕉 at 8 as 9.
    EXPECT_EQ(hitRows(dialog),
        QStringList({QStringLiteral("香蕉（第3字）"), QStringLiteral("苹果（第6字）"),
            QStringLiteral("香蕉（第9字）")}));

    QTest::mouseClick(dialog->skipButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->shownView(), WriteSensitiveWordDialogVm::preparation);
    // The delete buttons follow the order of the chips, so index 1 removes 苹果 and the next check
    // finds the two 香蕉.
    QTest::mouseClick(dialog->chipDeleteButtons().at(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->chipWords() == QStringList({QStringLiteral("香蕉")}); }));
    ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::wordsFound));
    EXPECT_TRUE(waitUntil([&] {
        return dialog->resultText()->text().endsWith(QStringLiteral("共发现敏感词 2处"));
    })) << dialog->resultText()->text().toStdString();
    dialog->dismiss();
}

TEST_F(SensitiveWordDialogTest, NothingFound)
{
    struct Case
    {
        const char *name;
        QString content;
    };
    const QList<Case> cases {
        {"empty chapter", QString()},
        {"clean text", QStringLiteral("风平浪静，一夜无事。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openPage(c.content);
        WriteSensitiveWordDialog *dialog = open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::nothingFound));
        // Going back must leave the dialog able to check again, hence the second check before it
        // is closed.
        QTest::mouseClick(dialog->redoButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->shownView(), WriteSensitiveWordDialogVm::preparation);
        ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::nothingFound));
        QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
        EXPECT_TRUE(closed());
        closePage();
    }
}

TEST_F(SensitiveWordDialogTest, RewritesEveryFoundWordInTheChosenForm)
{
    struct Case
    {
        const char *name;
        // Position of the form in the dialog's list of mode rows.
        int mode;
        QString content;
    };
    // Has one word inside bold markup and two outside. The rewrite must change only the words and
    // leave the marks around the first in place.
    const QString before
        = QStringLiteral("他") + bold(QStringLiteral("赌博")) + QStringLiteral("，又赌博，还碰毒品。");
    // Three of the forms can change a word's length, as 赌博 with 2 characters becomes du bo with 5.
    // A rewrite that kept using the old positions would spoil the words after the first; the stars
    // keep one for each character.
    const QList<Case> cases {
        {"hyphens", 0,
            QStringLiteral("他") + bold(QStringLiteral("赌-博")) + QStringLiteral("，又赌-博，还碰毒-品。")},
        {"first pinyin", 1,
            QStringLiteral("他") + bold(QStringLiteral("du博")) + QStringLiteral("，又du博，还碰du品。")},
        {"all pinyin", 2,
            QStringLiteral("他") + bold(QStringLiteral("du bo")) + QStringLiteral("，又du bo，还碰du pin。")},
        {"stars", 3, QStringLiteral("他") + bold(QStringLiteral("**")) + QStringLiteral("，又**，还碰**。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openPage(before);
        WriteSensitiveWordDialog *dialog = open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::wordsFound));
        EXPECT_EQ(dialog->resultText()->text(), QStringLiteral("本次检测， \n共发现敏感词 3处"));
        QTest::mouseClick(dialog->modeRows().at(c.mode), Qt::LeftButton);
        EXPECT_TRUE(dialog->modeRows().at(c.mode)->isChecked());
        QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
        EXPECT_TRUE(closed());
        EXPECT_EQ(editor()->getSourceContent(), c.content);
        // The editor has the new text at once, but the chapter is saved later and has to be waited
        // for.
        EXPECT_TRUE(waitUntil([&] {
            return chapters.getChapterIgnoreTrashed(chapterId)->content == c.content;
        })) << "the chapter stores the rewritten text";
        closePage();
    }
}

TEST_F(SensitiveWordDialogTest, HighlightOnlyMarksTheWordsAndKeepsTheText)
{
    const QString text = QStringLiteral("他赌博，又吸毒。");
    openPage(text);
    WriteSensitiveWordDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::wordsFound));
    // The fifth form, after the four that rewrite.
    QTest::mouseClick(dialog->modeRows().at(4), Qt::LeftButton);
    QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
    // The marks come later than the click. Waiting for them first means the text is compared after
    // the highlighting has been done.
    EXPECT_TRUE(waitUntil([&] { return page->vm()->sensitiveCount() == std::optional<int>(2); }));
    EXPECT_EQ(editor()->getSourceContent(), text);
}

TEST_F(SensitiveWordDialogTest, JumpsToAHitAndRefusesOneTheAuthorHasChangedSince)
{
    openPage(QStringLiteral("开头") + bold(QStringLiteral("毒品")) + QStringLiteral("和赌博"));
    WriteSensitiveWordDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(check(dialog, WriteSensitiveWordDialogVm::wordsFound));
    EXPECT_EQ(
        hitRows(dialog), QStringList({QStringLiteral("毒品（第3字）"), QStringLiteral("赌博（第6字）")}));

    // Clean positions 2..4 and 5..7 are 5..7 and 9..11 in the stored text with its markup.
    QTest::mouseClick(dialog->hitList()->viewport(), Qt::LeftButton, {},
        dialog->hitList()->visualItemRect(dialog->hitList()->item(0)).center());
    EXPECT_EQ(editor()->getSelection(), QList<int>({5, 7}));
    EXPECT_TRUE(dialog->jumpTo(1));
    EXPECT_EQ(editor()->getSelection(), QList<int>({9, 11}));

    // The chapter changes while the dialog is open: the old positions are refused, and the
    // rewrite works on the text as it is now.
    editor()->setSelection(0, 0);
    // Puts 4 characters in front, so 赌博 moves from 9..11 to 13..15 and the position from the check
    // now points at other text. The cursor ends at 4, and the refused jump must leave it there.
    editor()->insertContent(QStringLiteral("又吸毒，"));
    EXPECT_FALSE(dialog->jumpTo(1));
    EXPECT_TRUE(toasts.contains(WriteSensitiveWordDialog::changedText));
    EXPECT_EQ(editor()->getSelection(), QList<int>({4, 4}));
    QTest::mouseClick(dialog->modeRows().at(3), Qt::LeftButton);
    QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(editor()->getSourceContent(),
        QStringLiteral("又吸毒，开头") + bold(QStringLiteral("**")) + QStringLiteral("和**"))
        << "吸毒 was typed after the check: it was not found, so it stays";
}

TEST_F(SensitiveWordDialogTest, RealTimeDetectionIsStoredAndMarksWhileTyping)
{
    openPage(QStringLiteral("平静的一天。"));
    WriteSensitiveWordDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->realTimeSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return WriteSetting::autoDetectSensitive(); }));
    EXPECT_EQ(kv().getBool(QStringLiteral("AutoDetectSensitive")), std::optional<bool>(true));
    // Typing happens with the dialog still open and no check run, so the count can only come from
    // the detection while typing.
    editor()->setSelection(0, 0);
    editor()->insertContent(QStringLiteral("赌博"));
    EXPECT_TRUE(waitUntil([&] { return page->vm()->sensitiveCount() == std::optional<int>(1); }));

    QTest::mouseClick(dialog->realTimeSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return !WriteSetting::autoDetectSensitive(); }));
    // With detection off the count has no value at all, which differs from a count of 0.
    EXPECT_TRUE(waitUntil([&] { return !page->vm()->sensitiveCount().has_value(); })) << "the marks go";
    dialog->dismiss();
}

TEST_F(SensitiveWordDialogTest, OpensFromTheFeatureAndTheSidePanel)
{
    openPage(QStringLiteral("正文。"));
    const WriteFeaturePtr feature = WriteFeatureRegistry::feature(QStringLiteral("openSensitive"));
    ASSERT_NE(feature, nullptr);
    // The feature ends only when its dialog closes, so its result is held here and waited for
    // after the dismissal. Waiting for it before that would not end.
    auto running = page->vm()->engine().execute(feature);
    WriteSensitiveWordDialog *dialog = openDialog<WriteSensitiveWordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->vm()->scannedText(), QStringLiteral("正文。"));
    dialog->dismiss();
    waitFor(std::move(running));
    // The first dialog must be closed before the second way in is tried, or the next openDialog
    // might pick up the old one.
    ASSERT_TRUE(closed());

    // Found by its object name, which the side panel has to keep for this test.
    auto *tool = page->pluginView()->findChild<QAbstractButton *>(QStringLiteral("PluginSensitive"));
    ASSERT_NE(tool, nullptr);
    tool->click();
    dialog = openDialog<WriteSensitiveWordDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->dismiss();
}

} // namespace
