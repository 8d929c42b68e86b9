#include "editor_page.h"
#include "field_fixture.h"
#include "module/editor/printers.h"
#include "testkit/received_events.h"
#include "testkit/wait.h"
#include "widget/editor/caretmend.h"
#include "widget/editor/input_area.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString paragraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("第%1段。\n").arg(i, 3, 10, QLatin1Char('0'));
    return text;
}

// The read-only editor takes no change from the keyboard: not from Tab, undo or redo either.
TEST(ReadOnlyEditor, KeysChangeNothing)
{
    BoundPage p(QStringLiteral("甲乙"));
    p.page.controller.setSelection(2, 2);
    typeText(p.field, QStringLiteral("丙"));
    ASSERT_EQ(p.content(), QStringLiteral("甲乙丙"));
    p.page.controller.editable(false);
    QApplication::processEvents();
    p.focusContent();
    struct Step
    {
        const char *name;
        std::function<void()> act;
    };
    const QList<Step> steps {
        {"Tab", [&] { QTest::keyClick(p.field, Qt::Key_Tab); }},
        {"Ctrl+Z", [&] { QTest::keyClick(p.field, Qt::Key_Z, Qt::ControlModifier); }},
        {"Ctrl+Y", [&] { QTest::keyClick(p.field, Qt::Key_Y, Qt::ControlModifier); }},
        {"a typed character", [&] { typeText(p.field, QStringLiteral("丁")); }},
        {"Enter", [&] { QTest::keyClick(p.field, Qt::Key_Return); }},
        {"Backspace", [&] { QTest::keyClick(p.field, Qt::Key_Backspace); }},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(p.content(), QStringLiteral("甲乙丙")) << s.name;
    }
    p.page.controller.editable(true);
    QApplication::processEvents();
    p.focusContent();
    QTest::keyClick(p.field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(p.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(p.content(), QStringLiteral("甲乙")) << "editable again, undo works";
}

// Turning read-only (proof-reading starts) while letters are composed ends the composition first:
// the letters do not stay in the chapter, and what the input method sends afterwards is ignored.
TEST(ReadOnlyEditor, ACompositionEndsWhenItTurnsReadOnly)
{
    BoundPage p(QStringLiteral("甲乙"));
    p.page.controller.setSelection(2, 2);
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QApplication::sendEvent(p.field, &compose);
    ASSERT_EQ(p.content(), QStringLiteral("甲乙ni"));
    p.page.controller.editable(false);
    QApplication::processEvents();
    EXPECT_EQ(p.content(), QStringLiteral("甲乙"));
    EXPECT_FALSE(p.area->core()->content()->value().hasComposing());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(p.field, &commit);
    EXPECT_EQ(p.content(), QStringLiteral("甲乙"));
}

// The title is cut at its limit of 40 at a character boundary, never inside a surrogate pair.
TEST(TitleField, LimitCutsWholeCharacters)
{
    BoundPage p(QStringLiteral("正文"));
    QLineEdit *title = p.area->titleField();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, QString(39, QLatin1Char('a')));
    typeText(title, QStringLiteral("😀"));
    EXPECT_EQ(title->text(), QString(39, QLatin1Char('a')));
    EXPECT_EQ(p.page.controller.getTitle(), QString(39, QLatin1Char('a')));

    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString(39, QLatin1Char('b')) + QStringLiteral("😀cc"));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), QString(39, QLatin1Char('b')));
    EXPECT_EQ(p.page.controller.getTitle(), QString(39, QLatin1Char('b')));

    p.page.controller.setTitle(QString(39, QLatin1Char('c')) + QStringLiteral("😀"));
    EXPECT_EQ(p.page.controller.getTitle(), QString(39, QLatin1Char('c')));
}

// What is typed, composed or pasted into the title is cut to the room left, so the title already there
// keeps its end.
TEST(TitleField, AnEditInsideIsCutNotTheTitlesEnd)
{
    struct Case
    {
        const char *name;
        int filled; // characters in the title before the edit
        std::function<void(QLineEdit *)> edit;
        QString inserted; // what of the edit lands at offset 5
    };
    const QList<Case> cases {
        {"a key into a full title", 40, [](QLineEdit *t) { QTest::keyClick(t, Qt::Key_X); }, {}},
        {"a commit into a full title", 40,
            [](QLineEdit *t) {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("字"));
                QApplication::sendEvent(t, &commit);
            },
            {}},
        {"a paste into the last two places", 38,
            [](QLineEdit *t) {
                QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
                QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
            },
            QStringLiteral("xy")},
        {"a paste that would split a character", 39,
            [](QLineEdit *t) {
                QGuiApplication::clipboard()->setText(QStringLiteral("😀"));
                QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
            },
            {}},
    };
    for (const Case &c : cases) {
        BoundPage p(QStringLiteral("正文"));
        QLineEdit *title = p.area->titleField();
        const QString before = QString(c.filled - 1, QLatin1Char('a')) + QLatin1Char('z');
        p.page.controller.setTitle(before);
        title->setFocus();
        title->setCursorPosition(5);
        c.edit(title);
        const QString expected = before.left(5) + c.inserted + before.mid(5);
        EXPECT_EQ(title->text(), expected) << c.name;
        EXPECT_EQ(p.page.controller.getTitle(), expected) << c.name;
        EXPECT_EQ(title->cursorPosition(), 5 + c.inserted.size()) << c.name;
    }
}

// The title field follows every title change of the session, so typing continues the new title.
TEST(TitleField, FollowsAReloadedTitle)
{
    BoundPage p(QStringLiteral("正文"));
    ASSERT_EQ(p.area->titleField()->text(), QStringLiteral("第一章"));
    p.area->core()->setupContent(QStringLiteral("新标题"), QStringLiteral("新正文"), 0, false, false);
    EXPECT_EQ(p.area->titleField()->text(), QStringLiteral("新标题"));
    p.area->core()->updateTitle(QStringLiteral("又一个标题"));
    EXPECT_EQ(p.area->titleField()->text(), QStringLiteral("又一个标题"));
    QLineEdit *title = p.area->titleField();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClick(title, Qt::Key_X);
    waitFor(p.page.controller.saveContent());
    ASSERT_FALSE(p.session.updates.isEmpty());
    EXPECT_EQ(p.session.updates.last().title, QStringLiteral("又一个标题x"));
}

// PageDown and PageUp move by about one visible screen, not by the whole chapter.
TEST(ContentField, PageKeysMoveByTheVisibleArea)
{
    BoundPage p(paragraphs(300));
    p.page.controller.setSelection(0, 0);
    const int perLine = 7; // "第000段。\n"
    const int visibleLines = int(p.area->scrollArea()->viewport()->height() / p.field->lineHeight());
    QTest::keyClick(p.field, Qt::Key_PageDown);
    const int line = p.page.controller.getSelection()[1] / perLine;
    EXPECT_GE(line, visibleLines / 2);
    EXPECT_LE(line, visibleLines + 1);
    const QScrollBar *bar = p.area->scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->value(), 0) << "the caret is kept in view";
    EXPECT_LT(bar->value(), bar->maximum());
    QTest::keyClick(p.field, Qt::Key_PageUp);
    EXPECT_LE(p.page.controller.getSelection()[1] / perLine, 1);
}

// The side and bottom margins follow the editor's size, also for a session bound before it is shown.
TEST(ContentField, MarginsFollowTheEditorsSize)
{
    BoundPage p(QStringLiteral("正文"), false);
    p.page.editor->resize(1000, 800);
    p.page.editor->show();
    QApplication::processEvents();
    EXPECT_EQ(p.field->padding().left(), 60);
    EXPECT_EQ(p.field->padding().right(), 60);
    EXPECT_EQ(p.field->padding().bottom(), 40);
    p.page.editor->resize(500, 600);
    QApplication::processEvents();
    EXPECT_EQ(p.field->padding().left(), 30);
    EXPECT_EQ(p.field->padding().bottom(), 30);
    EXPECT_EQ(p.area->titleField()->textMargins().left(), 30);
}

// Paragraphs laid out as they come into view may be taller than first thought (wide Latin letters): the
// field grows with them, so the end of the chapter can still be scrolled to.
TEST(ContentField, TheEndStaysReachableAsParagraphsAreLaidOut)
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("WMWMWMWM WWWWMMMM 第%1段 MMWWMMWW WMWMWMWMWM MWMWMWMW WWMMWWMM MMMMWWWW "
                               "WMWMWMWM MWMWMWMW WWWWMMMM\n")
                    .arg(i);
    BoundPage p(text);
    QScrollBar *bar = p.area->scrollArea()->verticalScrollBar();
    for (int round = 0; round < 30; ++round) {
        bar->setValue(bar->value() + p.area->scrollArea()->viewport()->height() / 2);
        QApplication::processEvents();
    }
    for (int round = 0; round < 5; ++round) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    const qreal end = p.field->caretRect(int(text.size())).bottom();
    EXPECT_LE(end, p.field->height()) << "the last line lies inside the field";
    EXPECT_EQ(p.field->height(), p.field->heightForWidth(p.field->width()));
}

// A key inside a line leaves the field as tall as it was, so the column holding it is not laid out
// again; a key that starts a line grows the field to the text's height.
TEST(ContentField, OnlyAKeyThatChangesTheHeightLaysTheColumnOutAgain)
{
    BoundPage p(paragraphs(20));
    QWidget *column = p.field->parentWidget();
    ASSERT_NE(column, nullptr);
    QTest::keyClick(p.field, Qt::Key_End, Qt::ControlModifier);
    typeText(p.field, QStringLiteral("字"));
    QApplication::processEvents();
    const int height = p.field->height();
    ReceivedEvents requests(column, QEvent::LayoutRequest);

    for (int i = 0; i < 3; ++i) {
        typeText(p.field, QStringLiteral("字"));
        QApplication::processEvents();
    }
    EXPECT_EQ(requests.count(), 0) << "keys inside a line";
    EXPECT_EQ(p.field->height(), height);

    QTest::keyClick(p.field, Qt::Key_Return);
    // The column and then the scroll area take the new height, each in a turn of its own.
    EXPECT_TRUE(waitUntil([&] {
        return p.field->height() > height && p.field->height() == p.field->heightForWidth(p.field->width());
    })) << "the field grows by the new line";
    EXPECT_GE(requests.count(), 1);
}

// After a scroll the input method still finds the caret where it is on screen.
TEST(ContentField, InputMethodFollowsTheCaretWhenTheViewScrolls)
{
    BoundPage p(paragraphs(200));
    RecordingChannel channel;
    Caretmend bridge(&channel);
    p.field->setCaretmend(&bridge);
    p.page.controller.setSelection(300, 300);
    p.field->repaint();
    QScrollBar *bar = p.area->scrollArea()->verticalScrollBar();
    const auto onScreen = [&] {
        return p.field->mapTo(p.field->window(), QPointF(0, 0)) + p.field->caretRect(300).topLeft();
    };
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().topLeft(), onScreen());
    ASSERT_TRUE(waitUntil([&] { return !channel.calls.isEmpty(); }));
    const QRect before = channel.last();
    bar->setValue(bar->value() + 300);
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().topLeft(), onScreen());
    EXPECT_TRUE(waitUntil([&] {
        return channel.last().top() == before.top() - int(300 * p.field->devicePixelRatioF());
    })) << "the plug-in is told where the caret went";
}

} // namespace

// Loading a chapter that asks for no focus (and the view at its end) is carried out after the frame;
// a caret the author placed in between stays, and so does the view around it.
TEST(ContentField, ALoadThatAsksForNoFocusLeavesACaretPlacedMeanwhile)
{
    struct Case
    {
        const char *name;
        bool authorFocuses;
        bool focusedAfter;
        bool atBottomAfter;
    };
    const Case cases[] = {
        {"nobody touches the editor: no focus, the view jumps to the end", false, false, true},
        {"the author places the caret first: it keeps the focus and the view", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession session(1, paragraphs(200));
        session.initData = InitData {QStringLiteral("第一章"), paragraphs(200), 0, 0, false, true};
        InputArea area(&session, {});
        area.resize(600, 400);
        area.show();
        QApplication::setActiveWindow(&area);
        area.showKeyboard();
        QApplication::processEvents();
        ASSERT_TRUE(area.hasFocus());
        area.hideKeyboard();
        QScrollBar *bar = area.scrollArea()->verticalScrollBar();

        area.setup();
        if (c.authorFocuses) {
            area.showKeyboard();
            bar->setValue(0);
        }
        QApplication::processEvents();
        EXPECT_EQ(area.hasFocus(), c.focusedAfter);
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value() == bar->maximum(), c.atBottomAfter)
            << bar->value() << " of " << bar->maximum();
    }
}
