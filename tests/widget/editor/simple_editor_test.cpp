/*
 * Checks the limits on input in two editors: the editable one cuts text at 10000 characters and
 * reports edits through its callback, and the display one takes neither input nor focus. Keys,
 * commits and clicks go straight to the inner field, so a refusal does not merely come from the
 * focus being elsewhere.
 */
#include "module/editor/printers.h"
#include "widget/editor/simple_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SimpleEditor, KeepsTheFirstTenThousandCharactersAndReportsChanges)
{
    EditorEditableTextState state;
    QList<QString> changes;
    SimpleEditor editor(
        &state, [&](const TextEditingValue &, const TextEditingValue &n) { changes << n.text; });
    editor.resize(400, 300);
    editor.show();
    editor.field()->setFocus();
    state.setValueDirect(TextEditingValue(QString(9998, QLatin1Char('a')), TextSelection::collapsed(9998)));
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    editor.field()->paste();
    EXPECT_EQ(state.value().text.size(), 10000);
    // 9998 characters leave room for 2 of the 5 pasted, so 12 stays and 345 is dropped.
    EXPECT_TRUE(state.value().text.endsWith(QStringLiteral("12")));
    QTest::keyClick(editor.field(), Qt::Key_X);
    EXPECT_EQ(state.value().text.size(), 10000) << "typing at the limit is refused";
    // The paste alone is reported; the direct set and the refused key are not.
    EXPECT_EQ(changes.size(), 1);
}

TEST(DisplayEditor, CannotBeEditedOrFocused)
{
    DisplayEditor display;
    display.resize(300, 200);
    display.show();
    display.setText(QStringLiteral("只读的内容"));
    EXPECT_EQ(display.field()->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(display.field(), Qt::Key_A);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("字"));
    QApplication::sendEvent(display.field(), &commit);
    EXPECT_EQ(display.field()->state()->value().text, QStringLiteral("只读的内容"));
}

TEST(DisplayEditor, AClickDoesNotTakeTheFocus)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *display = new DisplayEditor(&window);
    before->setGeometry(0, 0, 300, 30);
    display->setGeometry(0, 40, 300, 200);
    window.show();
    // Qt gives the keyboard focus within the active window, so setFocus() needs this to take
    // effect at once.
    QApplication::setActiveWindow(&window);
    before->setFocus();
    display->setText(QStringLiteral("只读的内容"));
    QTest::mouseClick(display->field(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_FALSE(display->field()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), before);
}

} // namespace
