/*
 * Sends real key, mouse and input-method events to an editable text field and checks the text,
 * caret, layout and drawing that result, along with the caret rectangle passed to the input-method
 * plug-in. A fixture loads a text with a caret; events go in through the field, and the outcome is
 * read from the field or from the content state behind it, which also holds the highlights, the
 * pair range and the tapped run. Offsets count UTF-16 units of the stored text, hidden markup
 * included, so the expected numbers skip over marks. Layout and drawing are checked against a
 * second field built from the same value. The plug-in tests repaint first and then wait, because
 * the rectangle is sent later from the event loop.
 */
#include "field_fixture.h"
#include "module/editor/input_area_core.h"
#include "module/editor/printers.h"
#include "testkit/wait.h"
#include "widget/editor/caretmend.h"
#include "widget/editor/editor_editable_text.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Fixture = FieldFixture;

TEST(EditableText, TypingThroughAPreeditAndCommitIsOneChange)
{
    Fixture f;
    f.load(QStringLiteral("甲"), 1);
    f.ime(QStringLiteral("n"));
    f.ime(QStringLiteral("ni"));
    EXPECT_EQ(f.text(), QStringLiteral("甲ni"));
    // The composed letters sit in the text as the half-open range 1 to 3, right after the first
    // character, while no user change is reported yet.
    EXPECT_EQ(f.area.content()->value().composing, (TextRange {1, 3}));
    EXPECT_TRUE(f.userChanges.isEmpty());
    f.ime(QString(), QStringLiteral("你"));
    EXPECT_EQ(f.text(), QStringLiteral("甲你"));
    EXPECT_FALSE(f.area.content()->value().hasComposing());
    EXPECT_EQ(f.caret(), 2);
    ASSERT_EQ(f.userChanges.size(), 1);
    // The one change runs from the text before the composition to the text after the commit; the
    // states with "n" and "ni" do not show up in it.
    EXPECT_EQ(f.userChanges[0], qMakePair(QStringLiteral("甲"), QStringLiteral("甲你")));
    // The input method asks for the caret; the answer follows the caret rule.
    const QRectF r = f.field.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    EXPECT_EQ(r, f.field.caretRect(2));
}

TEST(EditableText, InputMethodEventsChangeOnlyWhatTheyCarry)
{
    struct Case
    {
        const char *name;
        const char *preedit;
        const char *commit;
        int replacementStart;
        int replacementLength;
        const char *expected;
    };
    // "abcdef" with "bcd" selected.
    const QList<Case> cases {
        {"an empty event keeps the selected text", "", "", 0, 0, "abcdef"},
        {"a preedit replaces the selection", "n", "", 0, 0, "anef"},
        {"a commit replaces the selection", "", "你", 0, 0, "a你ef"},
        {"a replacement before counts without the selection", "", "你", -1, 1, "你ef"},
        {"a replacement after counts without the selection", "", "你", 0, 1, "a你f"},
    };
    // Replacement offsets count from the caret once the selection is gone. Removing "bcd" leaves
    // "aef" with the caret at 1: start -1 with length 1 takes the "a" and gives "你ef", start 0
    // with length 1 takes the "e" and gives "a你f".
    for (const Case &c : cases) {
        Fixture f;
        f.load(QStringLiteral("abcdef"), 1);
        f.area.setSelection(1, 4);
        QInputMethodEvent e(QString::fromUtf8(c.preedit), {});
        e.setCommitString(QString::fromUtf8(c.commit), c.replacementStart, c.replacementLength);
        QApplication::sendEvent(&f.field, &e);
        EXPECT_EQ(f.text(), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(EditableText, KeysTypeCharactersBeyondTheBasicPlane)
{
    Fixture f;
    f.load(QStringLiteral("ab"), 2);
    // The key code is 0, so the character can come only from the event's text. It takes two UTF-16
    // units, which moves the caret from 2 to 4, and one Backspace has to remove both.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("😀"));
    QApplication::sendEvent(&f.field, &key);
    EXPECT_EQ(f.text(), QStringLiteral("ab😀"));
    EXPECT_EQ(f.caret(), 4);
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    EXPECT_EQ(f.text(), QStringLiteral("ab"));
}

// A field can be left without a caret (a text loaded with no caret, a replace-all). A keystroke then
// starts from the end of the text, as a tap would, never from its first character.
TEST(EditableText, KeystrokesWithoutACaretStartAtTheEnd)
{
    struct Case
    {
        const char *name;
        std::function<void(Fixture &)> input;
        const char *expected;
        int caret;
    };
    // The typing cases insert at the end, offset 2, and finish at 3. Backspace only brings the
    // caret to the end and keeps the text, since the user saw no caret to delete from. Left does
    // count from the end and lands on 1.
    const QList<Case> cases {
        {"a typed key", [](Fixture &f) { QTest::keyClick(&f.field, Qt::Key_X); }, "甲乙x", 3},
        {"Enter", [](Fixture &f) { QTest::keyClick(&f.field, Qt::Key_Return); }, "甲乙\n", 3},
        {"an input-method commit", [](Fixture &f) { f.ime(QString(), QStringLiteral("丙")); }, "甲乙丙", 3},
        {"a preedit", [](Fixture &f) { f.ime(QStringLiteral("b")); }, "甲乙b", 3},
        {"Backspace deletes nothing unseen", [](Fixture &f) { QTest::keyClick(&f.field, Qt::Key_Backspace); },
            "甲乙", 2},
        {"Delete", [](Fixture &f) { QTest::keyClick(&f.field, Qt::Key_Delete); }, "甲乙", 2},
        {"Left", [](Fixture &f) { QTest::keyClick(&f.field, Qt::Key_Left); }, "甲乙", 1},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.load(QStringLiteral("甲乙"), -1);
        // Makes sure that the load really left no caret; otherwise the cases would pass without
        // testing anything.
        ASSERT_FALSE(f.area.content()->value().selection.isValid()) << c.name;
        c.input(f);
        EXPECT_EQ(f.text(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(f.caret(), c.caret) << c.name;
    }
}

TEST(EditableText, EndOfAWrappedLineNeverSplitsACharacter)
{
    // The character used here takes two UTF-16 units, so a line end computed in units could fall
    // between its halves.
    Fixture f;
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("𠮷");
    f.load(text, 0);
    QTest::keyClick(&f.field, Qt::Key_End);
    const int caret = f.caret();
    ASSERT_LT(caret, text.size()) << "the first line wraps";
    // A low surrogate right after the caret would mean that the caret stands inside a character.
    // The assertion above also keeps this index within the text.
    EXPECT_FALSE(text[caret].isLowSurrogate()) << caret;
    // Typing at the caret is the second proof: a letter put between two halves would leave 199
    // whole characters instead of 200.
    QTest::keyClick(&f.field, Qt::Key_A);
    EXPECT_EQ(f.text().count(QStringLiteral("𠮷")), 200);
}

TEST(EditableText, KeysTypeAndUndoRedo)
{
    Fixture f;
    f.load(QStringLiteral("ab"), 2);
    QTest::keyClicks(&f.field, QStringLiteral("cd"));
    EXPECT_EQ(f.text(), QStringLiteral("abcd"));
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    // The first undo brings back the deleted "d" and the second takes out the typed "d" but not
    // the "c", so keys typed in a row are separate steps. Redo then goes through the same states
    // the other way and stops at "abc".
    QTest::keyClick(&f.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("abcd"));
    QTest::keyClick(&f.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    QTest::keyClick(&f.field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("abcd"));
    QTest::keyClick(&f.field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    QTest::keyClick(&f.field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("abc")) << "nothing left to redo";
}

TEST(EditableText, CaretSkipsHiddenMarkupAndTheRunShowsItsEdges)
{
    Fixture f;
    f.load(QStringLiteral("a«粗»bc‼d"), 0);
    struct Step
    {
        Qt::Key key;
        int caret;
        bool active;
    };
    // The marks stand at 1 to 3 and the end mark at 6, with "b" at 4 and "c" at 5. One step right
    // from 1 therefore lands on 4, and one step left from 4 goes back to 1. The run already counts
    // as active at 1, in front of its opening mark, and stops being so at 0.
    const QList<Step> steps {{Qt::Key_Right, 1, true}, {Qt::Key_Right, 4, true}, {Qt::Key_Right, 5, true},
        {Qt::Key_Left, 4, true}, {Qt::Key_Left, 1, true}, {Qt::Key_Left, 0, false}};
    for (const Step &s : steps) {
        QTest::keyClick(&f.field, s.key);
        EXPECT_EQ(f.caret(), s.caret);
        EXPECT_EQ(f.area.content()->isFocusBlock(), s.active) << "caret " << s.caret;
    }
    // Walking to the end passes the end mark: from 6 to 7, then 8.
    QTest::keyClick(&f.field, Qt::Key_End);
    EXPECT_EQ(f.caret(), 8);
}

TEST(EditableText, MouseDragSelects)
{
    Fixture f;
    f.load(QStringLiteral("abcdefghij"), 0);
    // One pixel to the right of the caret's centre, so that the point falls on the right side of
    // the boundary at offset 2 and does not depend on rounding.
    const QPoint from = f.field.caretRect(2).center().toPoint() + QPoint(1, 0);
    const QPoint to = f.field.caretRect(7).center().toPoint() + QPoint(1, 0);
    QTest::mousePress(&f.field, Qt::LeftButton, {}, from);
    // A move event names no button as its cause and lists the left one as held. The held button is
    // what makes this a drag and not a plain hover.
    QMouseEvent move(QEvent::MouseMove, to, f.field.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&f.field, &move);
    QTest::mouseRelease(&f.field, Qt::LeftButton, {}, to);
    EXPECT_EQ(f.area.content()->value().selection, (TextSelection {2, 7}));
}

TEST(EditableText, SelectionWordCountReportsZeroOnce)
{
    Fixture f;
    f.load(QStringLiteral("«粗»一 二‼三"), 0);
    QList<int> reports;
    QObject::connect(&f.field, &EditorEditableText::selectionWordsChanged, [&](int n) { reports << n; });
    // The whole text counts as three words: the markup and the space are left out. Collapsing the
    // selection reports 0 once, and moving the collapsed caret on to 4 reports nothing more.
    f.area.setSelection(0, 8);
    f.area.setSelection(3, 3);
    f.area.setSelection(4, 4);
    EXPECT_EQ(reports, (QList<int> {3, 0}));
}

TEST(EditableText, CaretHeightFollowsTheLineHeightFactor)
{
    struct Case
    {
        qreal factor;
        qreal top; // from the line top
        qreal height;
    };
    // At factor 1.5 the expected top is 2 + 4 * 0.5 = 4. Factor 1.1 has no ratio, as the last
    // check of this test shows, and its caret starts at the line top with a height of 18.
    const QList<Case> cases {{1.5, 2 + (24 - 20) * 0.5, 20}, {1.0, 2, 20}, {1.1, 0, 18}};
    for (const Case &c : cases) {
        Fixture f;
        QFont font;
        font.setPixelSize(16);
        f.field.setTextFont(font);
        f.field.setLineHeightFactor(c.factor);
        f.load(QStringLiteral("甲"), 0);
        const QRectF r = f.field.caretRect(0);
        EXPECT_DOUBLE_EQ(r.top(), c.top) << c.factor;
        EXPECT_DOUBLE_EQ(r.height(), c.height) << c.factor;
    }
    EXPECT_EQ(EditorTextLayout::caretRatio(4.0), 0.75);
    EXPECT_FALSE(EditorTextLayout::caretRatio(1.1).has_value());
}

TEST(EditableText, OnlyTheChangedParagraphIsLaidOutAgain)
{
    Fixture f;
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("　　第%1段，天色已晚。\n").arg(i);
    // A paragraph with a one-digit number is 12 units long, so offset 20 lies inside the second
    // one and the typed letter touches no line break.
    f.load(text, 20);
    f.field.ensureLayout();
    // Read after a first full pass, so that the difference counts just the work caused by the key.
    const int before = f.field.layoutCount();
    QTest::keyClick(&f.field, Qt::Key_A);
    f.field.ensureLayout();
    EXPECT_EQ(f.field.layoutCount() - before, 1);
}

// The paragraphs not laid out again after a new width are measured at that width, as a field made at
// that width measures them: the scroll bar does not keep the length of the old width.
TEST(EditableText, ANewWidthMeasuresTheTextAgain)
{
    Fixture f;
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("　　第%1段，天色已晚，城门外的风吹过长街，灯火一盏一盏地亮了起来。\n").arg(i);
    f.load(text, 0);
    f.field.ensureLayout();
    const int wide = f.field.heightForWidth(f.field.width());
    f.field.resize(120, f.field.height());
    const int narrow = f.field.heightForWidth(f.field.width());

    // The reference field shares nothing with the first one but the value and the size. The state
    // is declared before the field that points to it, so it is destroyed after it.
    EditorEditableTextState state;
    state.setValueDirect(f.value());
    EditorEditableText fresh(&state);
    fresh.resize(f.field.size());
    EXPECT_EQ(narrow, fresh.heightForWidth(fresh.width()));
    // Guards the comparison above: if the width made no difference to the height, two equal
    // numbers would prove nothing.
    EXPECT_GT(narrow, 2 * wide);
}

// What does not change where lines break keeps the heights found by laying the text out, so the text
// under the view stays where it is; what does change them measures the text again, as a field made
// with it measures it.
TEST(EditableText, OnlyANewMeasureForgetsTheLaidOutHeights)
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("WMWMWMWM WWWWMMMM 第%1段 MMWWMMWW WMWMWMWMWM MWMWMWMW WWMMWWMM MMMMWWWW "
                               "WMWMWMWM MWMWMWMW WWWWMMMM\n")
                    .arg(i);
    const auto redText = [] {
        EditorColors colors;
        colors.text = Qt::red;
        return colors;
    };
    struct Case
    {
        const char *name;
        std::function<void(EditorEditableText &)> change;
        // True for a change that can move line breaks: side padding narrows the line and letter
        // spacing widens the text. Colours, justification and bottom padding leave the breaks
        // where they are.
        bool remeasured;
    };
    const std::vector<Case> cases {
        {"colours", [&](EditorEditableText &field) { field.setColors(redText()); }, false},
        {"justify", [](EditorEditableText &field) { field.setJustify(!field.justify()); }, false},
        {"bottom padding",
            [](EditorEditableText &field) { field.setPadding(field.padding() + QMargins(0, 0, 0, 40)); },
            false},
        {"side padding",
            [](EditorEditableText &field) { field.setPadding(field.padding() + QMargins(0, 0, 60, 0)); },
            true},
        {"letter spacing", [](EditorEditableText &field) { field.setLetterSpacing(3); }, true},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.load(text, 0);
        // Everything laid out, as after scrolling through the chapter.
        f.field.rangeRect(0, int(text.size()));
        // The top of the last caret adds up the heights of everything above it, so a single
        // paragraph falling back to another height would shift it.
        const qreal laidOutEnd = f.field.caretRect(int(text.size())).top();
        c.change(f.field);
        if (!c.remeasured) {
            EXPECT_EQ(f.field.caretRect(int(text.size())).top(), laidOutEnd) << c.name;
            continue;
        }
        EditorEditableTextState state;
        state.setValueDirect(f.value());
        EditorEditableText fresh(&state);
        fresh.resize(f.field.size());
        // Padding and letter spacing both affect where lines break, so the reference field needs
        // the same values before the heights can be compared.
        fresh.setPadding(f.field.padding());
        fresh.setLetterSpacing(f.field.letterSpacing());
        EXPECT_EQ(f.field.heightForWidth(f.field.width()), fresh.heightForWidth(fresh.width())) << c.name;
    }
}

TEST(Caretmend, PhysicalRectangleIsTruncatedTowardZero)
{
    // The edges are scaled and cut: 10.2 * 1.5 = 15.3 gives 15 and 12.2 * 1.5 = 18.3 gives 18. A
    // QRect built from two points includes its last pixel, so a right edge of 18 is written as 17,
    // and a bottom edge of 67 as 66.
    EXPECT_EQ(Caretmend::toPhysical(QRectF(QPointF(10.2, 20.7), QPointF(12.2, 44.7)), 1.5),
        QRect(QPoint(15, 31), QPoint(17, 66)));
    // -1.0 * 1.5 is -1.5, which becomes -1; rounding down would give -2.
    const QRect negative = Caretmend::toPhysical(QRectF(QPointF(-1.0, 0), QPointF(1, 1)), 1.5);
    EXPECT_EQ(negative.left(), -1);
}

TEST(Caretmend, SendsOnlyWhenTheRectangleChanges)
{
    Fixture f;
    RecordingChannel channel;
    Caretmend bridge(&channel);
    f.field.setCaretmend(&bridge);
    f.load(QStringLiteral("abc"), 0);
    f.field.repaint();
    f.field.repaint();
    ASSERT_TRUE(waitUntil([&] { return bridge.sent() == 1; }));
    // Gives a second, unwanted call the chance to arrive before the calls are counted.
    QApplication::processEvents();
    ASSERT_EQ(channel.calls.size(), 1);
    EXPECT_EQ(channel.calls[0].first, QStringLiteral("setCompositionWindow"));
    EXPECT_EQ(channel.calls[0].second.keys(),
        (QStringList {QStringLiteral("bottom"), QStringLiteral("left"), QStringLiteral("right"),
            QStringLiteral("top")}));
    // Moving the caret from 0 to 1 changes the rectangle, so the next frame has something new to
    // send.
    QTest::keyClick(&f.field, Qt::Key_Right);
    f.field.repaint();
    EXPECT_TRUE(waitUntil([&] { return channel.calls.size() == 2; }));
}

// A key's frame is drawn without waiting for the plug-in: the rectangle goes once the frame is out,
// and the rectangles of several frames drawn before the event loop turns go as one call, the last.
TEST(Caretmend, SendsAfterTheFrameTheLastRectangleOnce)
{
    Fixture f;
    RecordingChannel channel;
    Caretmend bridge(&channel);
    f.field.setCaretmend(&bridge);
    f.load(QStringLiteral("abcdef"), 0);
    f.field.setFocus();
    // repaint draws at once, without a turn of the event loop, so the check below sees the moment
    // right after the frame.
    f.field.repaint();
    EXPECT_TRUE(channel.calls.isEmpty()) << "nothing is sent while the frame is drawn";
    ASSERT_TRUE(waitUntil([&] { return channel.calls.size() == 1; }));
    for (int i = 0; i < 3; ++i) {
        // sendEvent delivers the key directly, so the three frames are drawn with no turn of the
        // event loop in between.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&f.field, &right);
        f.field.repaint();
    }
    EXPECT_EQ(channel.calls.size(), 1) << "nothing is sent while the frames are drawn";
    const qreal dpr = f.field.devicePixelRatioF();
    // Three steps right from 0 put the caret at 3. Its rectangle is moved from the field's
    // coordinates to the window's before it is scaled, as the sent one is expected to be.
    const QRectF caret = f.field.caretRect(3).translated(f.field.mapTo(f.field.window(), QPointF(0, 0)));
    ASSERT_TRUE(waitUntil([&] { return channel.calls.size() == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(channel.calls.size(), 2) << "one call for the three frames";
    EXPECT_EQ(channel.last(), Caretmend::toPhysical(caret, dpr)) << "the last caret's rectangle";
}

} // namespace

namespace {

TEST(EditableText, TappingALinkRunTogglesItsToolbar)
{
    Fixture f;
    f.load(QStringLiteral("甲«角»张三‼乙«角»李四‼"), 0);
    // Aims one pixel right of the given caret place, which falls on the character that starts at
    // that offset.
    auto tapAt = [&](int offset) {
        const QPoint p = f.field.caretRect(offset).center().toPoint() + QPoint(1, 0);
        QTest::mouseClick(&f.field, Qt::LeftButton, {}, p);
    };
    // The first run goes from its opening mark at 1 to its end mark at 6, and offset 5 is its last
    // visible character. The tap therefore reports a run starting at 1 and puts the caret at 7.
    // The second run starts at 8, and 12 is inside it.
    tapAt(5);
    ASSERT_TRUE(f.area.content()->interactionRun().has_value());
    EXPECT_EQ(f.area.content()->interactionRun()->start, 1);
    EXPECT_EQ(f.caret(), 7) << "the caret goes after the run";
    tapAt(5);
    EXPECT_FALSE(f.area.content()->interactionRun().has_value()) << "a second tap closes it";
    tapAt(12);
    ASSERT_TRUE(f.area.content()->interactionRun().has_value());
    EXPECT_EQ(f.area.content()->interactionRun()->start, 8);
    // Covered by a highlight range the run cannot be tapped.
    auto m = std::make_shared<MagicText>();
    m->start = 4;
    m->end = 6;
    m->word = QStringLiteral("张三");
    // The run opened at 8 is closed first, so an open run after the next tap could come only from
    // that tap.
    f.area.content()->hideInteractionToolbar();
    f.area.content()->setMagics({m}, false);
    tapAt(5);
    EXPECT_FALSE(f.area.content()->interactionRun().has_value());
}

// End on a wrapped line puts the caret after the line's last character, shown at the end of that line.
TEST(EditableText, EndOfAWrappedLineGoesAfterItsLastCharacter)
{
    Fixture f;
    const QString text = QString(120, QChar(0x5B57)) + QStringLiteral("。");
    f.load(text, 0);
    const qreal firstTop = f.field.caretRect(0).top();
    int lineEnd = 1;
    // Walks to the first offset drawn on another line, since how many characters fit depends on
    // the font and the width. That offset is both the end of the first line and the start of the
    // second, and caretRect places it on the second.
    while (lineEnd < text.size() && f.field.caretRect(lineEnd).top() == firstTop)
        ++lineEnd;
    ASSERT_LT(lineEnd, text.size()) << "the first line wraps";
    QTest::keyClick(&f.field, Qt::Key_End);
    EXPECT_EQ(f.caret(), lineEnd);
    // The input method gets the caret as shown, on the first line, although caretRect gives the
    // second line for the same offset.
    EXPECT_EQ(f.field.inputMethodQuery(Qt::ImCursorRectangle).toRectF().top(), f.field.caretRect(0).top())
        << "the caret shows at the end of the first line";
    // If the field went by the offset alone, Home would take the caret for the start of the second
    // line and leave it there.
    QTest::keyClick(&f.field, Qt::Key_Home);
    EXPECT_EQ(f.caret(), 0) << "Home from there stays on that line";
    QTest::keyClick(&f.field, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(f.value().selection, (TextSelection {0, lineEnd, true}));
    QTest::keyClick(&f.field, Qt::Key_End);
    QTest::keyClick(&f.field, Qt::Key_X);
    // The letter follows the last character of the first line, so the End before it collapsed the
    // selection made with Shift instead of letting the letter replace it.
    EXPECT_EQ(f.text().mid(lineEnd - 1, 2), QStringLiteral("字x"));
}

// A pair refused at the length limit leaves no pair range behind: Enter then breaks nothing and the
// next character typed lands.
TEST(EditableText, APairRefusedAtTheLimitIsNotWatched)
{
    Fixture f;
    const SimpleFormatterConfig rules(-1, false, false);
    f.area.content()->setFormatterConfig(&rules);
    f.area.content()->setPairingCallback([](const QString &typed, std::optional<QChar> next) {
        return punctuationCompletion(typed, next, true, true);
    });
    // The loaded text fills the limit of 3 exactly, so the quote and the closing mark that the
    // callback would add have no room.
    f.area.content()->setMaxLength(3);
    f.load(QStringLiteral("abc"), 3);
    QKeyEvent quote(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("“"));
    QApplication::sendEvent(&f.field, &quote);
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    EXPECT_FALSE(f.area.content()->pairRange().has_value());
    QTest::keyClick(&f.field, Qt::Key_Return);
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    EXPECT_EQ(f.caret(), 3);
    // Backspace makes room for one character, and the "x" that follows has to take it.
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    QTest::keyClick(&f.field, Qt::Key_X);
    EXPECT_EQ(f.text(), QStringLiteral("abx"));
}

// A forward Delete drops the highlight that held the deleted text and moves only those after it.
TEST(EditableText, DeleteKeepsHighlightsInPlace)
{
    struct Case
    {
        const char *name;
        const char *text;
        int caret;
        int start;
        int end;
        QList<QPair<int, int>> expected;
    };
    // In the last two cases both characters are the same, so the remaining text still matches the
    // highlighted word either way. Only the position of the deletion can tell which highlight goes
    // and which one moves from 1 to 0.
    const QList<Case> cases {
        {"the deleted text's highlight goes", "a", 0, 0, 1, {}},
        {"a later highlight moves back", "ab", 0, 1, 2, {{0, 1}}},
        {"an earlier highlight stays", "ab", 1, 0, 1, {{0, 1}}},
        {"the deleted one of two alike goes", "的的", 0, 0, 1, {}},
        {"a later one of two alike moves back", "的的", 0, 1, 2, {{0, 1}}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.load(QString::fromUtf8(c.text), c.caret);
        auto m = std::make_shared<MagicText>();
        m->start = c.start;
        m->end = c.end;
        m->word = QString::fromUtf8(c.text).mid(c.start, c.end - c.start);
        f.area.content()->setMagics({m}, false);
        QTest::keyClick(&f.field, Qt::Key_Delete);
        QList<QPair<int, int>> ranges;
        for (const MagicPtr &r : f.area.content()->magics())
            ranges << qMakePair(r->start, r->end);
        EXPECT_EQ(ranges, c.expected) << c.name;
    }
}

// The field lays out again only the paragraphs a change touches: after any run of keys it draws just
// what a field freshly made from the same value draws.
TEST(EditableText, FollowingChangesDrawsWhatAFreshFieldDraws)
{
    Fixture f;
    f.load(QStringLiteral(
               "　　第一段«粗»加粗的话‼，后面。\n　　第二段«角»张三‼来了。\n\n　　第三段。\n«斜»跨\n段‼的话"),
        5);
    // Both fields are drawn on the same white ground and at their own size, so the images can
    // differ only by what the fields paint.
    const auto draw = [](EditorEditableText &field) {
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        field.render(&image);
        return image;
    };
    // The fixed seed repeats the same steps on each run, so the step number in a failure message
    // leads back to the same state.
    QRandomGenerator rng(11);
    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
    };
    // Keys with a text and no known key code type that text. The markup marks are among them, so
    // runs get opened, closed and broken, and Enter and Backspace split and join paragraphs.
    const QList<Key> keys {{Qt::Key_unknown, {}, "字"}, {Qt::Key_unknown, {}, "«"},
        {Qt::Key_unknown, {}, "‼"}, {Qt::Key_Return, {}, ""}, {Qt::Key_Backspace, {}, ""},
        {Qt::Key_Delete, {}, ""}, {Qt::Key_Left, {}, ""}, {Qt::Key_Right, {}, ""}, {Qt::Key_Up, {}, ""},
        {Qt::Key_Down, {}, ""}, {Qt::Key_Backspace, Qt::ControlModifier, ""},
        {Qt::Key_Right, Qt::ShiftModifier, ""}, {Qt::Key_Z, Qt::ControlModifier, ""}};
    for (int step = 0; step < 300; ++step) {
        if (rng.bounded(4) == 0) {
            // bounded leaves out its upper limit; the added 1 lets a click land after the last
            // character too, and keeps the limit above zero when the text is empty.
            f.clickAt(int(rng.bounded(f.text().size() + 1)));
        } else {
            const Key &k = keys[int(rng.bounded(keys.size()))];
            QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, QString::fromUtf8(k.text));
            QApplication::sendEvent(&f.field, &event);
        }
        // Compares after steps 4, 9 and so on up to 299, which makes 60 comparisons. The steps in
        // between let several changes pile up before the field is drawn.
        if (step % 5 != 4)
            continue;
        EditorEditableTextState state;
        // Focus is part of the state and not of the value, so the new field has to be given it
        // separately.
        state.setFocused(true);
        state.setValueDirect(f.value());
        EditorEditableText fresh(&state);
        fresh.resize(f.field.size());
        ASSERT_EQ(draw(f.field), draw(fresh)) << "after step " << step << ": " << f.text().toStdString();
    }
}

// The text's shadow is drawn under the text, in its colour, where it falls; none draws nothing.
TEST(EditableText, TextShadowFallsWhereItIsSet)
{
    struct Case
    {
        const char *name;
        std::optional<EditorColors::TextShadow> shadow;
        bool red;
    };
    const QColor red(230, 20, 20);
    const std::vector<Case> cases = {
        {"no shadow", std::nullopt, false},
        {"a sharp shadow below", EditorColors::TextShadow {red, 0, QPointF(0, 8)}, true},
        {"a blurred shadow", EditorColors::TextShadow {red, 6, QPointF(3, 3)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.load(QStringLiteral("墨岚墨岚墨岚"), 0);
        f.field.state()->setFocused(false);
        QFont font = f.field.textFont();
        // Large letters leave enough of the shadow showing beside the black strokes that cover it.
        font.setPixelSize(32);
        f.field.setTextFont(font);
        EditorColors colors;
        colors.text = Qt::black;
        colors.shadow = c.shadow;
        f.field.setColors(colors);
        const QImage image = f.field.grab().toImage();
        int reddish = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Black, white and the greys between them have equal channels and do not count.
                // The full shadow colour has a gap of 230 - 20 = 210, and mixed half and half with
                // white it still has about 105, so soft edges count as well.
                if (pixel.red() - pixel.green() > 40 && pixel.red() - pixel.blue() > 40)
                    ++reddish;
            }
        }
        // Only the presence of red is compared, because the number of pixels depends on the font.
        EXPECT_EQ(reddish > 0, c.red) << reddish << " reddish pixels";
    }
}

} // namespace
