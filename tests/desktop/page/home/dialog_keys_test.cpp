/*
 * Checks what Escape, Enter and Tab do in the dialogs. Keys are sent to the window's handle, so
 * they reach whichever widget has the focus, and a test has to wait for the window to be active
 * and for the dialog to be ready before it types. What a dialog did is read from the completer
 * that open() returns: completed with a result once closed, not completed while it is still open.
 * The last test looks at the page below and at which field has the focus after the dialog has
 * gone.
 */
#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/user/notice_info_dialog.h"
#include "module/book/book_group_manager.h"
#include "shelf_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/input/app_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The dialogs of the program as the keyboard reaches them: keys go to the window and from there to
// whatever holds the keyboard in the dialog, as the platform delivers them.
class DialogKeysTest : public ShelfFixture
{
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        window->window->activateWindow();
        // Qt reports a focus widget only within the active window, so no test could start without
        // this; a failure here keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return window->window->isActiveWindow(); }));
    }

    void press(Qt::Key key) { QTest::keyClick(window->window->windowHandle(), key); }
    // Characters typed one key each, as a keyboard without an input method sends them.
    void typeText(const QString &text)
    {
        // The text travels in the event and the key code stays unknown, since characters such as
        // "都" have no key of their own. One QChar is one UTF-16 unit, which is a whole character
        // for the texts used here.
        for (const QChar c : text) {
            QTest::sendKeyEvent(
                QTest::Press, window->window->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(
                QTest::Release, window->window->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Tab until `target` holds the keyboard (at most a dozen times).
    bool tabTo(QWidget *target)
    {
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
            press(Qt::Key_Tab);
        // Compared once more after the loop, so that arriving with the twelfth Tab still counts.
        return QApplication::focusWidget() == target;
    }

    int groupCount() { return int(bookGroupManager().getAllGroup().size()); }
};

TEST_F(DialogKeysTest, EscapeClosesWhatCanBeDismissedAndEnterConfirmsOnlyWithoutACancel)
{
    // Raised by the rename's submit callback and expected to stay 0 through all the cases. The
    // callback holds a reference to it, so it has to outlive the dialogs.
    int submitted = 0;
    const auto rename = [&submitted] {
        return new TextInputDialog({QStringLiteral("重命名"), QStringLiteral("旧名"),
            QStringLiteral("点此输入分卷名称"), 30, [&submitted](QString) -> QCoro::Task<bool> {
                ++submitted;
                co_return true;
            }});
    };
    const auto notice = [] {
        NoticeBoardDto board;
        board.id = 3;
        board.image = QString();
        return new HomeNoticeDialog(board);
    };
    struct Case
    {
        const char *name;
        // A function and not a dialog, so that each dialog is made when its case comes up.
        std::function<BaseDialog *()> make;
        // Empty when the dialog has no field to type into; the typing step is then skipped.
        QString typed;
        Qt::Key key;
        // The result the dialog closed with; "open" when it is still open.
        QVariant closedWith;
    };
    // A marker that no result can equal: a dismissed dialog closes with an invalid QVariant and a
    // confirmed one with true.
    const QVariant open(QStringLiteral("open"));
    const Case cases[] = {
        {"a confirmation closes on Escape without an answer",
            [] {
                return new ConfirmDialog({QStringLiteral("删除章节"), QStringLiteral("确定删除？")});
            },
            {}, Qt::Key_Escape, QVariant()},
        {"a confirmation with a cancel button takes no Enter",
            [] {
                return new ConfirmDialog({QStringLiteral("删除章节"), QStringLiteral("确定删除？")});
            },
            {}, Qt::Key_Return, open},
        {"a notice without a cancel button confirms on Enter",
            [] {
                return new PromptDialog({QStringLiteral("提示"), QStringLiteral("已保存")});
            },
            {}, Qt::Key_Return, QVariant(true)},
        {"a notice that cannot be dismissed stays on Escape",
            [] {
                return new PromptDialog(
                    {QStringLiteral("提示"), QStringLiteral("已保存")}, QStringLiteral("确定"), false);
            },
            {}, Qt::Key_Escape, open},
        {"a rename closes on Escape from its field", rename, QStringLiteral("新名"), Qt::Key_Escape,
            QVariant()},
        {"Enter in a rename's field does not confirm it", rename, QStringLiteral("新名"), Qt::Key_Return,
            open},
        {"a new group closes on Escape from its field", [] { return BookGroupEditDialog::create(); },
            QStringLiteral("都市"), Qt::Key_Escape, QVariant()},
        {"Enter in a new group's field does not confirm it", [] { return BookGroupEditDialog::create(); },
            QStringLiteral("都市"), Qt::Key_Return, open},
        {"the move to a group closes on Escape", [] { return new BookMoveGroupDialog({}); }, {},
            Qt::Key_Escape, QVariant()},
        {"a new book closes on Escape from its name", [] { return new BookProfileDialog(std::nullopt); },
            QStringLiteral("山河"), Qt::Key_Escape, QVariant()},
        {"the start notice, closed only by its button, stays on Escape", notice, {}, Qt::Key_Escape, open},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BaseDialog *dialog = c.make();
        Completer<QVariant> closed = dialog->open();
        ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
        if (!c.typed.isEmpty()) {
            // Keys typed before a field has the focus would go elsewhere.
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }));
            typeText(c.typed);
            // Checks the end of the text alone, since the rename dialog is also given an old name.
            // It proves that the field took the keys, so that the key pressed next is known to
            // come from it.
            EXPECT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text().endsWith(c.typed));
        }
        press(c.key);
        if (c.closedWith == open) {
            EXPECT_FALSE(closed.isCompleted());
            EXPECT_TRUE(dialog->isOpen());
            // Closes the dialog that rightly stayed open, so that the next case does not start
            // beneath it.
            dialog->dismiss();
        } else {
            ASSERT_TRUE(closed.isCompleted());
            // peek() is dereferenced only after the ASSERT above has shown that there is a result.
            EXPECT_EQ(*closed.peek(), c.closedWith);
        }
        settle();
    }
    EXPECT_EQ(submitted, 0) << "no rename was submitted by a key in its field";
}

// Without a mouse: Tab reaches the confirm button, drawn with its focus frame, and Enter presses it.
TEST_F(DialogKeysTest, TabReachesTheConfirmButtonAndEnterPressesIt)
{
    auto *dialog = BookGroupEditDialog::create();
    Completer<QVariant> closed = dialog->open();
    // Being ready is not enough: the name field must have the focus or the typed characters are
    // lost.
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady() && dialog->nameInput()->field()->hasFocus(); }));
    typeText(QStringLiteral("都市"));
    // The check is on growth by one, so groups that already exist do not matter.
    const int before = groupCount();
    ASSERT_TRUE(tabTo(dialog->confirmButton()));
    EXPECT_TRUE(dialog->confirmButton()->showsFocus());
    // The same key that leaves the dialog open while the name field has the focus closes it here,
    // because the focus is on the button.
    press(Qt::Key_Return);
    ASSERT_TRUE(closed.isCompleted());
    // The dialog closes at once, but the new group may show up in the list later, so it is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return groupCount() == before + 1; }));
    EXPECT_EQ(bookGroupManager().getAllGroup().last().name, QStringLiteral("都市"));
}

// A dialog gives the keyboard back to where it was in the page below when it closes (not to the
// first field of the page).
TEST_F(DialogKeysTest, AClosedDialogGivesTheKeyboardBack)
{
    auto *first = new QLineEdit(window->view->topWidget());
    auto *second = new QLineEdit(window->view->topWidget());
    // Moved down so that the two fields do not lie on top of each other.
    second->move(0, 60);
    first->show();
    second->show();
    // The second field gets the focus on purpose: with the first, going back to the old place
    // could not be told from going to the start of the page.
    second->setFocus();
    ASSERT_TRUE(waitUntil([&] { return second->hasFocus(); }));
    auto *dialog = new ConfirmDialog({QStringLiteral("删除章节"), QStringLiteral("确定删除？")});
    Completer<QVariant> closed = dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
    // Shows that the dialog really took the keyboard; without this the last check would pass even
    // if the focus had never moved.
    EXPECT_FALSE(second->hasFocus());
    press(Qt::Key_Escape);
    ASSERT_TRUE(closed.isCompleted());
    EXPECT_TRUE(second->hasFocus());
}

} // namespace
