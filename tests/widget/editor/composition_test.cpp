#include "editor_page.h"
#include "field_fixture.h"
#include "testkit/wait.h"
#include "widget/editor/caretmend.h"
#include "widget/editor/input_area.h"

#include <QContextMenuEvent>

#include <functional>

#include <gtest/gtest.h>

namespace {

// No markup character is left outside a whole run.
bool markupWhole(const QString &text)
{
    const QString clean = EditorMarkup::cleanContent(text);
    return !clean.contains(EditorMarkup::kOpen) && !clean.contains(EditorMarkup::kClose)
        && !clean.contains(EditorMarkup::kEnd);
}

// A click ends the composition before it moves the caret; without an input method that commits, the
// composed letters go and nothing of them was recorded. What the input method commits later goes to
// the new caret.
TEST(Composition, AClickEndsItBeforeTheCaretMoves)
{
    FieldFixture f;
    f.load(QStringLiteral("甲乙丙丁戊己庚辛壬癸"), 1);
    f.ime(QStringLiteral("ni"));
    ASSERT_EQ(f.text(), QStringLiteral("甲ni乙丙丁戊己庚辛壬癸"));
    f.clickAt(10); // before 壬, as shown with the letters
    EXPECT_FALSE(f.value().hasComposing());
    EXPECT_EQ(f.text(), QStringLiteral("甲乙丙丁戊己庚辛壬癸"));
    EXPECT_EQ(f.caret(), 8);
    f.ime(QString(), QStringLiteral("你"));
    EXPECT_EQ(f.text(), QStringLiteral("甲乙丙丁戊己庚辛你壬癸"));
    EXPECT_EQ(f.caret(), 9);
    EXPECT_EQ(f.userChanges.size(), 1);
}

// A right click opens the selection toolbar, whose actions act on the text: the composition ends first.
TEST(Composition, ARightClickEndsItBeforeTheToolbarOpens)
{
    FieldFixture f;
    f.load(QStringLiteral("甲乙丙"), 1);
    f.ime(QStringLiteral("ni"));
    int menus = 0;
    QObject::connect(&f.field, &EditorEditableText::contextMenuRequested, &f.field, [&] {
        ++menus;
        EXPECT_FALSE(f.value().hasComposing()) << "ended before the toolbar opens";
    });
    const QPoint at = f.pointAt(3);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.field.mapToGlobal(at));
    QApplication::sendEvent(&f.field, &menu);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(f.value().hasComposing());
    EXPECT_EQ(f.text(), QStringLiteral("甲乙丙"));
}

TEST(Composition, ArrowKeysEndItToo)
{
    FieldFixture f;
    f.load(QStringLiteral("甲乙丙"), 3);
    f.ime(QStringLiteral("ni"));
    QTest::keyClick(&f.field, Qt::Key_Left);
    EXPECT_FALSE(f.value().hasComposing());
    EXPECT_EQ(f.text(), QStringLiteral("甲乙丙"));
    EXPECT_EQ(f.caret(), 2);
}

// "«粗»心‼" with "a" composed in front: moving the caret into the run, then Backspace, keeps the markup
// whole, however the caret moved.
TEST(Composition, MovingTheCaretKeepsTheMarkupWhole)
{
    struct Case
    {
        const char *name;
        std::function<void(FieldFixture &)> move;
        const char *clean; // the text without markup after the Backspace
    };
    const QList<Case> cases {
        {"a click on the run's first character",
            [](FieldFixture &f) {
                QTest::mouseClick(
                    &f.field, Qt::LeftButton, {}, f.field.caretRect(4).center().toPoint() - QPoint(1, 0));
            },
            "心"},
        {"a click on the run's place",
            [](FieldFixture &f) {
                QTest::mouseClick(&f.field, Qt::LeftButton, {}, f.field.caretRect(3).center().toPoint());
            },
            "心"},
        {"Right", [](FieldFixture &f) { QTest::keyClick(&f.field, Qt::Key_Right); }, "心"},
        {"Right twice",
            [](FieldFixture &f) {
                QTest::keyClick(&f.field, Qt::Key_Right);
                QTest::keyClick(&f.field, Qt::Key_Right);
            },
            ""},
    };
    for (const Case &c : cases) {
        FieldFixture f;
        f.load(QStringLiteral("«粗»心‼"), 0);
        f.ime(QStringLiteral("a"));
        ASSERT_EQ(f.text(), QStringLiteral("a«粗»心‼")) << c.name;
        c.move(f);
        QTest::keyClick(&f.field, Qt::Key_Backspace);
        EXPECT_TRUE(markupWhole(f.text())) << c.name << ": " << f.text().toStdString();
        EXPECT_EQ(EditorMarkup::cleanContent(f.text()), QString::fromUtf8(c.clean)) << c.name;
    }
}

TEST(Composition, CarriageReturnsNeverReachTheText)
{
    struct Case
    {
        const char *name;
        const char *preedit;
        const char *commit;
        const char *expected;
    };
    for (const Case &c :
        {Case {"a commit", "", "甲\r\n乙\r", "x甲\n乙"}, Case {"a preedit", "a\rb", "", "xab"}}) {
        FieldFixture f;
        f.load(QStringLiteral("x"), 1);
        f.ime(QString::fromUtf8(c.preedit), QString::fromUtf8(c.commit));
        EXPECT_EQ(f.text(), QString::fromUtf8(c.expected)) << c.name;
    }
}

// A commit that also replaces text counts its replacement from where the composition started.
TEST(Composition, ACommitReplacingTextBeforeTheComposition)
{
    struct Case
    {
        const char *name;
        bool composing;
    };
    for (const Case &c : {Case {"while composing", true}, Case {"without a composition", false}}) {
        FieldFixture f;
        f.load(QStringLiteral("甲乙"), 2);
        if (c.composing)
            f.ime(QStringLiteral("ni"));
        f.ime(QString(), QStringLiteral("你"), -1, 1);
        EXPECT_EQ(f.text(), QStringLiteral("甲你")) << c.name;
        EXPECT_EQ(f.caret(), 2) << c.name;
        EXPECT_FALSE(f.value().hasComposing()) << c.name;
        ASSERT_EQ(f.userChanges.size(), 1) << c.name;
        EXPECT_EQ(f.userChanges[0], qMakePair(QStringLiteral("甲乙"), QStringLiteral("甲你"))) << c.name;
    }
}

// A commit's replacement range counts in the text without the composed letters, on either side of them.
TEST(Composition, ACommitReplacingTextAroundTheComposition)
{
    struct Case
    {
        const char *name;
        int replaceFrom;
        int replaceLength;
        const char *expected;
        int caret;
    };
    const QList<Case> cases {
        {"no replacement", 0, 0, "甲乙你丙丁", 3},
        {"the character before", -1, 1, "甲你丙丁", 2},
        {"a character after the next", 1, 1, "甲乙丙你", 4},
        {"across the composition's place", -2, 3, "你丁", 1},
        {"past the end, cut at the end", 0, 5, "甲乙你", 3},
    };
    for (const Case &c : cases) {
        FieldFixture f;
        f.load(QStringLiteral("甲乙丙丁"), 2);
        f.ime(QStringLiteral("ni"));
        ASSERT_EQ(f.text(), QStringLiteral("甲乙ni丙丁")) << c.name;
        f.ime(QString(), QStringLiteral("你"), c.replaceFrom, c.replaceLength);
        EXPECT_EQ(f.text(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(f.caret(), c.caret) << c.name;
        EXPECT_FALSE(f.value().hasComposing()) << c.name;
    }
}

// A replacement reaching before the start of the text replaces only what lies in the text: nothing of
// what follows the caret.
TEST(Composition, ACommitReplacingBeforeTheTextStart)
{
    struct Case
    {
        const char *name;
        bool composing;
        int replaceFrom;
        int replaceLength;
        const char *expected;
    };
    const QList<Case> cases {
        {"one before the start, composing", true, -1, 1, "你甲乙"},
        {"one before the start, without a composition", false, -1, 1, "你甲乙"},
        {"two from before the start", false, -1, 2, "你乙"},
    };
    for (const Case &c : cases) {
        FieldFixture f;
        f.load(QStringLiteral("甲乙"), 0);
        if (c.composing)
            f.ime(QStringLiteral("ni"));
        f.ime(QString(), QStringLiteral("你"), c.replaceFrom, c.replaceLength);
        EXPECT_EQ(f.text(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(f.caret(), 1) << c.name;
    }
}

// Undo while a composition is open first ends it; the history then still takes the text back and forth
// and later typing lands.
TEST(Composition, UndoEndsTheCompositionFirst)
{
    struct Case
    {
        const char *name;
        bool byController;
    };
    for (const Case &c : {Case {"Ctrl+Z", false}, Case {"EditController::undo", true}}) {
        SCOPED_TRACE(c.name);
        BoundPage p(QStringLiteral("甲乙丙丁戊"));
        InputArea *area = p.area;
        EditorEditableText *field = p.field;
        p.page.controller.setSelection(5, 5);
        typeText(field, QStringLiteral("的"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QInputMethodEvent compose(QStringLiteral("x"), {});
        QApplication::sendEvent(field, &compose);
        ASSERT_TRUE(area->core()->content()->value().hasComposing());
        auto undo = [&] {
            if (c.byController)
                p.page.controller.undo();
            else
                QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        };
        undo();
        EXPECT_FALSE(area->core()->content()->value().hasComposing());
        EXPECT_EQ(p.page.controller.getSourceContent(), QStringLiteral("甲乙丙丁戊的"));
        undo();
        EXPECT_EQ(p.page.controller.getSourceContent(), QStringLiteral("甲乙丙丁戊"));
        QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(p.page.controller.getSourceContent(), QStringLiteral("甲乙丙丁戊的"));
        typeText(field, QStringLiteral("了"));
        EXPECT_EQ(p.page.controller.getSourceContent(), QStringLiteral("甲乙丙丁戊的了"));
    }
}

// The controller's text and caret operations (a side panel inserting a name, one-key layout) end an
// open composition first: the composed letters never become text, and what the input method commits
// afterwards lands once, at the caret the operation left.
TEST(Composition, ControllerOperationsEndItFirst)
{
    struct Case
    {
        const char *name;
        std::function<void(EditController &)> act;
        const char *expected; // after the operation and then the commit "你"
    };
    const QList<Case> cases {
        {"insertContent at the caret", [](EditController &c) { c.insertContent(QStringLiteral("丁")); },
            "甲乙丙丁你"},
        {"insertContent at the start", [](EditController &c) { c.insertContent(QStringLiteral("丁"), 0, 0); },
            "丁你甲乙丙"},
        {"deleteContent", [](EditController &c) { c.deleteContent(1, 2); }, "甲你丙"},
        {"setContent", [](EditController &c) { c.setContent(QStringLiteral("新"), 1); }, "新你"},
        {"setSelection", [](EditController &c) { c.setSelection(1, 1); }, "甲你乙丙"},
        {"format", [](EditController &c) { c.format(); }, "　　甲乙丙你"},
    };
    for (const Case &c : cases) {
        BoundPage p(QStringLiteral("甲乙丙"));
        p.page.controller.setSelection(3, 3);
        QInputMethodEvent compose(QStringLiteral("ni"), {});
        QApplication::sendEvent(p.field, &compose);
        ASSERT_EQ(p.content(), QStringLiteral("甲乙丙ni")) << c.name;
        c.act(p.page.controller);
        EXPECT_FALSE(p.area->core()->content()->value().hasComposing()) << c.name;
        EXPECT_FALSE(p.content().contains(QStringLiteral("ni"))) << c.name;
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        QApplication::sendEvent(p.field, &commit);
        EXPECT_EQ(p.content(), QString::fromUtf8(c.expected)) << c.name;
    }
}

// While a composition is shown the plug-in gets the rectangle of the composed text, not the caret at
// its start.
TEST(Composition, ThePlugInGetsTheComposedTextsRectangle)
{
    FieldFixture f;
    RecordingChannel channel;
    Caretmend bridge(&channel);
    f.field.setCaretmend(&bridge);
    f.load(QStringLiteral("甲乙丙"), 3);
    f.field.repaint();
    ASSERT_TRUE(waitUntil([&] { return bridge.sent() == 1; }));
    f.ime(QStringLiteral("nihao"));
    f.field.repaint();
    ASSERT_TRUE(waitUntil([&] { return bridge.sent() == 2; }));
    const QRect sent = channel.last();
    const qreal dpr = f.field.devicePixelRatioF();
    const QRectF start = f.field.caretRect(3);
    const QRectF end = f.field.caretRect(8);
    EXPECT_EQ(sent.left(), int(start.left() * dpr));
    EXPECT_GE(sent.right() + 1, int(end.left() * dpr)) << "reaches the end of the composed text";
    EXPECT_GT(sent.width(), 20);
}

} // namespace
