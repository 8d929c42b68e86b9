/*
 * Exercises the editor and layout modules on a real editor. Offsets given to the modules refer to
 * the source form, in which styled runs carry their marks, while getContent answers text without
 * them. Tests mount the page first, act through the static members and then compare the
 * controller's source content and selection. Scrolling and focus run through the event loop, so
 * those tests process events or wait.
 */
#include "engine_fixture.h"
#include "module/write/engine/module_composing.h"
#include "module/write/engine/module_editor.h"
#include "widget/editor/input_area.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using ModuleEditorTest = WriteEngineFixture;

TEST_F(ModuleEditorTest, GetContentCutsTheSourceFormAndAnswersCleanText)
{
    // Ten source characters, the styled run «粗»abc‼ among them.
    openMounted(QStringLiteral("xy«粗»abc‼z"));
    ASSERT_EQ(ModuleEditor::getContentLength(), 10);
    struct Case
    {
        const char *name;
        std::optional<int> start;
        std::optional<int> end;
        QString expected;
    };
    // The source offsets are x 0, y 1, « 2, 粗 3, » 4, a 5, b 6, c 7, ‼ 8 and z 9. Starting at 2
    // therefore covers the whole run and the z, which leaves abcz once the marks and the style
    // name are removed, and 5 to 8 covers exactly abc.
    const Case cases[] = {
        {"whole content", {}, {}, QStringLiteral("xyabcz")},
        {"start beyond two, end beyond the length", 2, 1'000'000, QStringLiteral("abcz")},
        {"start below zero counts as zero", -5, {}, QStringLiteral("xyabcz")},
        {"start only", 9, {}, QStringLiteral("z")},
        {"inside the run keeps its letters", 5, 8, QStringLiteral("abc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModuleEditor::getContent(c.start, c.end), c.expected);
    }
    // Only the fact of a failure is checked, not its wording.
    EXPECT_NE(failureOf([] { ModuleEditor::getContent(std::nullopt, 3); }), "") << "end without start";
}

TEST_F(ModuleEditorTest, TitleLengthCountsUtf16UnitsAndTitleChangesAsTyped)
{
    openMounted(QStringLiteral("正文"), QStringLiteral("𠀀章"));
    EXPECT_EQ(ModuleEditor::getTitle(), QStringLiteral("𠀀章"));
    // 𠀀 takes two units and 章 one.
    EXPECT_EQ(ModuleEditor::getTitleLength(), 3) << "a surrogate pair is two units";
    ModuleEditor::setTitle(QStringLiteral("新的标题"));
    EXPECT_EQ(controller.getTitle(), QStringLiteral("新的标题"));
}

TEST_F(ModuleEditorTest, SetContentRemovesCarriageReturnsAndPlacesTheCaret)
{
    struct Case
    {
        const char *name;
        std::optional<int> cursor;
        QList<int> selectionBefore;
        QList<int> expected;
    };
    // The new text is 一, 二 and 三 with two line feeds, thus 5 units once the carriage returns are
    // gone. That is the end position, and also the cap for a cursor of 99. The last case selects
    // backwards from 3 to 1 and expects the lower end, 1.
    const Case cases[] = {
        {"no cursor: the end", {}, {1, 1}, {5, 5}},
        {"cursor inside", 2, {1, 1}, {2, 2}},
        {"cursor beyond the length is capped", 99, {1, 1}, {5, 5}},
        {"negative cursor keeps the old caret start", -1, {3, 1}, {1, 1}},
    };
    openMounted(QStringLiteral("原来的正文内容很长"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same longer text, so the selection set next is within range
        // whatever the case before it left behind.
        controller.setContent(QStringLiteral("原来的正文内容很长"));
        ModuleEditor::setSelection(c.selectionBefore[0], c.selectionBefore[1]);
        ModuleEditor::setContent(QStringLiteral("一\r\n二\r\n三"), c.cursor);
        EXPECT_EQ(controller.getSourceContent(), QStringLiteral("一\n二\n三"));
        EXPECT_EQ(ModuleEditor::getSelection(), c.expected);
    }
}

TEST_F(ModuleEditorTest, InsertAndDeleteWorkOnTheSourceRange)
{
    openMounted(QStringLiteral("0123456789"));
    ModuleEditor::setSelection(4, 4);
    ModuleEditor::insertContent(QStringLiteral("甲\r\n乙"));
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("0123甲\n乙456789")) << "CR LF goes in as LF";
    // The inserted text counts 3 units without the carriage return, so the caret moves from 4 to
    // 7.
    EXPECT_EQ(ModuleEditor::getSelection(), (QList<int> {7, 7}));

    // With 2 to 6 selected and no range given, the X goes in at 2 and the selected text stays.
    ModuleEditor::setSelection(2, 6);
    ModuleEditor::insertContent(QStringLiteral("X"));
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("01X23甲\n乙456789"))
        << "a selection is not replaced";

    // An explicit range is replaced, unlike a selection: 0 to 2 covers the 01, which gives way to
    // the Y.
    ModuleEditor::insertContent(QStringLiteral("Y"), 0, 2);
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("YX23甲\n乙456789"));
    ModuleEditor::insertContent(QStringLiteral("Z"), 1);
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("YZX23甲\n乙456789")) << "end defaults to start";

    // An empty range removes nothing but still places the caret at its start.
    ModuleEditor::deleteContent(3, 3);
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("YZX23甲\n乙456789"));
    EXPECT_EQ(ModuleEditor::getSelection(), (QList<int> {3, 3}));
    ModuleEditor::deleteContent(0, 3);
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("23甲\n乙456789"));
}

TEST_F(ModuleEditorTest, UndoRedoAndWordsFollowTheActiveContent)
{
    openMounted(QStringLiteral("第一句。"));
    ModuleEditor::setSelection(4, 4);
    // Goes in at the end, after the four units of the first sentence. One undo must take back the
    // whole insertion and one redo must restore it.
    ModuleEditor::insertContent(QStringLiteral("第二句。"));
    EXPECT_EQ(ModuleEditor::getWords(), controller.getWords());
    EXPECT_GT(ModuleEditor::getWords(), 0);
    ModuleEditor::undo();
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("第一句。"));
    ModuleEditor::redo();
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("第一句。第二句。"));
}

TEST_F(ModuleEditorTest, FocusMovesWithShowAndHideKeyboard)
{
    openMounted(QStringLiteral("正文"));
    // Qt gives keyboard focus only to a widget in the active window, so the editor's window is
    // activated before the keyboard is shown.
    QApplication::setActiveWindow(editor.get());
    waitFor(ModuleEditor::showKeyboard());
    // Lets the focus change be delivered before it is asked about.
    QApplication::processEvents();
    EXPECT_TRUE(ModuleEditor::hasFocus());
    waitFor(ModuleEditor::hideKeyboard());
    QApplication::processEvents();
    EXPECT_FALSE(ModuleEditor::hasFocus());
}

TEST_F(ModuleEditorTest, ViewOperationsWithoutATabDoNothingAndTextOperationsFail)
{
    // The book is open and the modules are mounted, but there is no tab. View operations must
    // return quietly here, while members that need the text report the missing session.
    openBook();
    mount();
    ModuleEditor::scrollToTop();
    ModuleEditor::scrollToBottom();
    waitFor(ModuleEditor::hideKeyboard());
    waitFor(ModuleEditor::showKeyboard());
    EXPECT_FALSE(ModuleEditor::hasFocus());
    EXPECT_EQ(failureOf([] { ModuleEditor::getTitle(); }), "无编辑会话");
    EXPECT_EQ(failureOf([] { ModuleEditor::insertContent(QStringLiteral("x")); }), "无编辑会话");
}

TEST_F(ModuleEditorTest, FormatLaysOutOnceAndAlwaysReports)
{
    openMounted(QStringLiteral("第一段\n第二段"));
    ModuleComposing::format();
    const QString laidOut = controller.getSourceContent();
    // The text must change on the first run. The indent at its start consists of two full-width
    // spaces.
    EXPECT_NE(laidOut, QStringLiteral("第一段\n第二段"));
    EXPECT_TRUE(laidOut.startsWith(QStringLiteral("　　第一段"))) << laidOut.toStdString();
    EXPECT_EQ(toasts, QStringList {QStringLiteral("排版完成")});

    // Running it again must not indent a second time, yet the user still gets the message, so the
    // toasts grow to two.
    ModuleComposing::format();
    EXPECT_EQ(controller.getSourceContent(), laidOut) << "laid-out text stays as it is";
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("排版完成"), QStringLiteral("排版完成")}));

    // Text passed in takes the place of the whole content and is laid out too.
    ModuleComposing::format(QStringLiteral("给定的文字"));
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("　　给定的文字"));
}

TEST_F(ModuleEditorTest, ComposingSettingsAreReadAtEveryCall)
{
    openMounted(QStringLiteral("正文"));
    EXPECT_TRUE(ModuleComposing::isIndent());
    EXPECT_FALSE(ModuleComposing::isSingleSpace());
    EXPECT_EQ(ModuleComposing::getKeepLine(), -1);
    // The settings change after mounting and after a first read, so a value cached at either
    // moment would show up as a failure.
    waitFor(kv().setBool(QStringLiteral("ComposingIndent"), false));
    waitFor(kv().setInt(QStringLiteral("ComposingKeepLine"), 2));
    EXPECT_FALSE(ModuleComposing::isIndent());
    EXPECT_EQ(ModuleComposing::getKeepLine(), 2);
}

TEST_F(ModuleEditorTest, ScrollsAreAnimatedToTheEnds)
{
    // Enough lines to overflow the view; the check on the bar's maximum below confirms that there
    // is something to scroll.
    QString lines;
    for (int i = 0; i < 400; ++i)
        lines += QStringLiteral("第%1行\n").arg(i);
    openMounted(lines);
    QApplication::processEvents();
    QScrollBar *bar = controller.input()->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Starts at the top whatever position the opened chapter had, so that the way down has a
    // distance to cover.
    bar->setValue(0);

    ModuleEditor::scrollToBottom();
    // Read directly after the call, with no events processed in between: a scroll that jumped
    // would already be at the end.
    EXPECT_LT(bar->value(), bar->maximum()) << "the scroll takes its time";
    EXPECT_TRUE(waitUntil([bar] { return bar->value() == bar->maximum(); }));
    ModuleEditor::scrollToTop();
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(waitUntil([bar] { return bar->value() == 0; }));
}
