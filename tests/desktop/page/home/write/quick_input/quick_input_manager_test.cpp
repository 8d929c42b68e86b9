/*
 * Runs the quick-input phrase manager as a user would: the strip on the writing page opens the
 * dialog, whose chips are added, edited, dragged and deleted. Each change is followed to the book
 * store and, where it matters, back to the strip and its number keys. The phrases of a book are
 * one ordered list, so the tests compare the stored order as well as the contents. Store and
 * interface settle asynchronously, which is why most outcomes are waited for rather than read at
 * once.
 */
#include "desktop/page/home/write/quick_input/quick_input_chip_area.h"
#include "desktop/page/home/write/quick_input/quick_input_manage_view.h"
#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "desktop/page/home/write/write_quick_input_strip.h"
#include "module/write/write_setting.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/editor/editor.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The manager opened from the writing page's quick-input strip, over the real book store.
class QuickInputManagerTest : public WritePageTest
{
protected:
    using Page = std::unique_ptr<WritePage, ClosePage>;

    // The panel is shown only after the chapter is on the page. The caller gets ownership of the
    // page and must keep it for as long as it uses the strip or the manager.
    Page openWithStrip()
    {
        const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头"));
        Page page = openPage(chapterId);
        EXPECT_TRUE(shows(*page, chapterId));
        page->vm()->showPanel(PanelName::quickInput);
        return page;
    }

    // The strip's manage button, and the manager it opens.
    QuickInputManageView *openManager(WritePage &page)
    {
        // Answers null when the page has no strip or no manager opened, so callers assert the
        // result before using it.
        WriteQuickInputStrip *strip = page.quickInputStrip();
        if (!strip)
            return nullptr;
        strip->manageButton()->click();
        manager = openDialogIn<WriteQuickInputManagerDialog>(window.window);
        // The dialog can be open before its view has loaded the phrases. Reading the chips earlier
        // could find an empty list in a book that has some.
        EXPECT_TRUE(waitUntil([&] { return manager && manager->view() && manager->view()->isReady(); }));
        return manager ? manager->view() : nullptr;
    }

    // Puts the text in the phrase dialog and confirms; answers whether the dialog closed.
    bool submit(TextInputDialog *dialog, const QString &text)
    {
        // A confirmed dialog may be deleted as it closes, so the pointer is guarded and a vanished
        // dialog counts as closed.
        QPointer<TextInputDialog> open(dialog);
        const qsizetype heard = toasts.size();
        dialog->field()->setText(text);
        dialog->onConfirm();
        // Confirming ends in one of two ways, a closed dialog or a refusal told by a toast.
        // Watching the toast count as well lets a refusal end the wait at once instead of running
        // into the timeout.
        waitUntil([&] { return !open || !open->isOpen() || toasts.size() > heard; });
        return !open || !open->isOpen();
    }

    bool stored(const QStringList &expected)
    {
        // Compares the whole list, order included, and keeps trying until the store has caught up.
        return waitUntil([&] { return books.getQuickInputs(bookId) == expected; });
    }

    static QStringList chipTexts(QuickInputManageView *view)
    {
        QStringList texts;
        for (QPushButton *chip : view->chipArea()->chips())
            texts << chip->text();
        return texts;
    }

    // Presses a chip, drags it to the point of the chip area and lets it go there.
    static void drag(QuickInputChipArea *area, QPushButton *chip, QPoint to)
    {
        const QPoint from = chip->rect().center();
        auto send = [chip](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, chip->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(chip, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The destination is given in the area's coordinates and has to be converted, because the
        // chip is the receiver of the events.
        const QPoint target = chip->mapFrom(area, to);
        send(QEvent::MouseMove, (from + target) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, target, Qt::LeftButton);
        // A release reports the buttons still held after it, hence none, while the moves report
        // the left one as pressed.
        send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    }

    TestWindow window; // where the dialogs open
    QPointer<WriteQuickInputManagerDialog> manager;
};

TEST_F(QuickInputManagerTest, PhrasesAreAddedEditedReorderedAndDeletedAndTheStripFollows)
{
    Page page = openWithStrip();
    ASSERT_NE(page->quickInputStrip(), nullptr);
    ASSERT_NE(page->quickInputStrip()->manageButton(), nullptr);
    QuickInputManageView *view = openManager(*page);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(chipTexts(view).isEmpty()) << "a book without phrases";
    EXPECT_EQ(view->createButton()->text(), QStringLiteral("新增"));
    EXPECT_EQ(view->hotkeyButton()->text(), QStringLiteral("Ctrl + 数字键"));
    view->hotkeyButton()->click();
    auto *settings = openDialogIn<WriteSettingDialog>(window.window);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->selectTabIndex(), WriteSettingDialog::hotkey) << "on the shortcut-key tab";
    // Dismissed so that the settings do not stay open over the manager for the steps that follow.
    settings->dismiss();

    // Each phrase is confirmed before the next dialog opens, so the stored order is the order of
    // adding.
    for (const QString &phrase : {QStringLiteral("他说："), QStringLiteral("她笑了"), QStringLiteral("然后")})
        EXPECT_TRUE(submit(view->openCreateDialog(), phrase)) << phrase.toStdString();
    EXPECT_TRUE(stored({QStringLiteral("他说："), QStringLiteral("她笑了"), QStringLiteral("然后")}));
    EXPECT_EQ(chipTexts(view),
        (QStringList {QStringLiteral("他说："), QStringLiteral("她笑了"), QStringLiteral("然后")}));

    // The same dialog serves both refusals, since a rejected text leaves it open: first a
    // duplicate, then a text with a semicolon.
    TextInputDialog *adding = view->openCreateDialog();
    EXPECT_FALSE(submit(adding, QStringLiteral("他说：")));
    EXPECT_EQ(toasts.last(), QStringLiteral("已存在同名项"));
    EXPECT_FALSE(submit(adding, QStringLiteral("甲;乙")));
    EXPECT_EQ(toasts.last(), QStringLiteral("不能包含字符';'"));
    adding->dismiss();

    EXPECT_TRUE(submit(view->openEditDialog(QStringLiteral("她笑了")), QStringLiteral("她哭了")));
    EXPECT_TRUE(stored({QStringLiteral("他说："), QStringLiteral("她哭了"), QStringLiteral("然后")}))
        << "replaced where it stood";
    // The duplicate check must leave out the phrase being edited: 他说： belongs to another entry and
    // is refused, while 然后 is its own text and passes.
    TextInputDialog *editing = view->openEditDialog(QStringLiteral("然后"));
    EXPECT_EQ(editing->field()->text(), QStringLiteral("然后"));
    EXPECT_FALSE(submit(editing, QStringLiteral("他说：")));
    EXPECT_EQ(toasts.last(), QStringLiteral("已存在同名项"));
    EXPECT_TRUE(submit(editing, QStringLiteral("然后"))) << "an unchanged text just closes";

    // The first chip dragged past the last one goes to the end: the number keys follow the order.
    view->resize(440, 600);
    // Lets the layout react to the new size, because the drag aims at a chip's actual geometry.
    QCoreApplication::processEvents();
    QuickInputChipArea *area = view->chipArea();
    const QRect last = area->chips().last()->geometry();
    // Four pixels to the right of the last chip, at its mid-height. The order 他说：, 她哭了, 然后 becomes
    // 她哭了, 然后, 他说：.
    drag(area, area->chips().first(), QPoint(last.right() + 4, last.center().y()));
    EXPECT_TRUE(stored({QStringLiteral("她哭了"), QStringLiteral("然后"), QStringLiteral("他说：")}));
    EXPECT_EQ(chipTexts(view),
        (QStringList {QStringLiteral("她哭了"), QStringLiteral("然后"), QStringLiteral("他说：")}));

    // Index 1 is 然后 after the move. The delete marks follow the same order as the chips.
    view->chipArea()->deleteMarks()[1]->click();
    EXPECT_TRUE(stored({QStringLiteral("她哭了"), QStringLiteral("他说：")})) << "deleted without a question";

    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !manager || !manager->isOpen(); }));
    // The strip is fetched anew on each try and its size is checked before the indexing, as it may
    // be rebuilt while the phrases are refreshed.
    EXPECT_TRUE(waitUntil([&] {
        WriteQuickInputStrip *strip = page->quickInputStrip();
        if (!strip || strip->phraseButtons().size() != 2)
            return false;
        return strip->phraseButtons()[0]->text() == QStringLiteral("她哭了")
            && strip->phraseButtons()[1]->text() == QStringLiteral("他说：");
    })) << "the strip shows the phrases without reopening the book";
    // Puts the caret after the two characters of 开头, so the phrase is appended there. Key 1
    // inserts 她哭了, which became first only through the drag.
    page->editController()->setSelection(2, 2);
    QTest::keyClick(page->editor(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("开头她哭了"))
        << "the first phrase on key 1";
}

TEST_F(QuickInputManagerTest, AHundredPhrasesFillTheBook)
{
    QStringList phrases;
    // Runs from 1 to 99, which leaves room for exactly one more phrase below the limit of 100.
    for (int i = 1; i < 100; ++i)
        phrases << QStringLiteral("短语%1").arg(i);
    // Written straight to the store before the page opens, so the manager loads them as existing
    // phrases.
    waitFor(books.modifyQuickInput(bookId, phrases));
    Page page = openWithStrip();
    QuickInputManageView *view = openManager(*page);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->chipArea()->chips().size(), 99);

    EXPECT_TRUE(submit(view->openCreateDialog(), QStringLiteral("第一百")));
    phrases << QStringLiteral("第一百");
    EXPECT_TRUE(stored(phrases)) << "the 100th phrase fits";

    // At the limit no dialog is created; the toast is the only reaction.
    EXPECT_EQ(view->openCreateDialog(), nullptr);
    EXPECT_EQ(toasts.last(), QStringLiteral("数量已达上限"));
    // Closed dialogs may still be children of the window, so the test looks at whether they are
    // open and not at whether they exist.
    for (TextInputDialog *dialog : window.window->findChildren<TextInputDialog *>())
        EXPECT_FALSE(dialog->isOpen()) << "nothing opens";
    // This path goes through the page's own method and bypasses the manager, so the limit has to
    // hold there too.
    EXPECT_FALSE(waitFor(page->vm()->createQuickInput(QStringLiteral("再来一个"))))
        << "the strip's add button keeps the limit too";
    EXPECT_EQ(toasts.last(), QStringLiteral("数量已达上限"));
    EXPECT_EQ(books.getQuickInputs(bookId).size(), 100);
}

TEST_F(QuickInputManagerTest, APhraseTakesTenCharactersAtMost)
{
    Page page = openWithStrip();
    QuickInputManageView *view = openManager(*page);
    ASSERT_NE(view, nullptr);
    TextInputDialog *adding = view->openCreateDialog();
    // Twelve letters are typed and the last two are dropped.
    QTest::keyClicks(adding->field(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(adding->field()->text(), QStringLiteral("abcdefghij")) << "typed";
    adding->field()->clear();
    // An input method delivers its text in one piece rather than key by key. Of these twelve
    // characters the first ten are kept; the commit is cut, not refused as a whole.
    commit(adding->field(), QStringLiteral("一二三四五六七八九十十一"));
    EXPECT_EQ(adding->field()->text(), QStringLiteral("一二三四五六七八九十"))
        << "committed by an input method";
    adding->dismiss();
}

TEST_F(QuickInputManagerTest, DeletingTheOnlyPhraseLeavesAnEmptyText)
{
    waitFor(books.modifyQuickInput(bookId, {QStringLiteral("唯一")}));
    Page page = openWithStrip();
    QuickInputManageView *view = openManager(*page);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->chipArea()->deleteMarks().size(), 1);
    view->chipArea()->deleteMarks()[0]->click();
    // The stored text must be empty, without a leftover separator. QString() compares equal to any
    // empty string, so null and empty both pass.
    EXPECT_TRUE(waitUntil([&] { return books.getBook(bookId)->quickInput == QString(); }));
    manager->dismiss();
    ASSERT_TRUE(waitUntil([&] { return !manager || !manager->isOpen(); }));

    // Reads the empty text back. Splitting an empty string yields one empty item by default in Qt,
    // which would appear here as a blank chip.
    view = openManager(*page);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->chipArea()->chips().isEmpty());
}

TEST_F(QuickInputManagerTest, TheFontSizeIsStoredAndTheStripIsBuiltWithIt)
{
    waitFor(books.modifyQuickInput(bookId, {QStringLiteral("他说")}));
    Page page = openWithStrip();
    ASSERT_TRUE(waitUntil([&] { return page->quickInputStrip()->phraseButtons().size() == 1; }));
    EXPECT_EQ(page->quickInputStrip()->fontSize(), 11);
    QuickInputManageView *view = openManager(*page);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->fontSizeBox()->text(), QStringLiteral("11"));
    EXPECT_EQ(view->fontSizeBox()->data().items.size(), 11) << "10 to 20";
    // The list starts at 10, so index 1 is the size 11 that the strip already uses.
    EXPECT_EQ(view->fontSizeBox()->data().selectedIndex, 1);

    // Takes the size itself, not an index: 15 is the value expected in the setting.
    view->fontSizeBox()->choose(15);
    EXPECT_TRUE(waitUntil([] { return WriteSetting::quickInputFontSize() == 15; }));
    EXPECT_TRUE(waitUntil([&] { return view->fontSizeBox()->text() == QStringLiteral("15"); }));
    // The open strip has to pick up the new size without the page being reopened.
    EXPECT_TRUE(waitUntil([&] { return page->quickInputStrip()->fontSize() == 15; }));
    EXPECT_EQ(page->quickInputStrip()->phraseButtons()[0]->font().pixelSize(), 15);

    view->chooseFontSize(21);
    // Pending events run first, so a setting changed by mistake would have had a chance to show
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(WriteSetting::quickInputFontSize(), 15) << "only 10 to 20";
}

} // namespace
