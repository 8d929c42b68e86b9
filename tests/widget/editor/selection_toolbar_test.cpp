/*
 * Checks which commands the selection toolbar offers for a given text, selection, clipboard and
 * read-only state, and what those commands do to the text. Most tests build the toolbar's content
 * straight from a field with no window shown, find commands by their label and run their actions.
 * The last two open the real popup on an editor page through a context menu event. Styles stand in
 * the text itself as «rule»text‼, so selection offsets and expected strings count these marks too.
 */
#include "editor_page.h"
#include "module/editor/printers.h"
#include "widget/editor/editor_adaptive_text_selection_toolbar.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

QStringList labels(const EditorAdaptiveTextSelectionToolbar::Content &c)
{
    QStringList out;
    for (const ToolbarItem &item : c.commands)
        out << item.label;
    return out;
}

// The commands depend on the clipboard as well as on the text, so the constructor empties it; a
// test that wants the paste command puts text there afterwards.
struct Field
{
    Field(const QString &text, TextSelection sel)
    {
        field.state()->setValueDirect(TextEditingValue(text, sel));
        QApplication::clipboard()->clear();
    }
    // Built anew on each call, so a later change of style or clipboard shows only in content
    // fetched after it.
    EditorAdaptiveTextSelectionToolbar::Content content()
    {
        return EditorAdaptiveTextSelectionToolbar::content(
            &field, EditorAdaptiveTextSelectionToolbar::fieldItems(&field));
    }
    EditorEditableText field;
};

TEST(SelectionToolbar, CollapsedCaretOffersNoStyles)
{
    Field f(QStringLiteral("abc"), TextSelection::collapsed(1));
    const auto c = f.content();
    EXPECT_EQ(labels(c), QStringList {QStringLiteral("全选")});
    EXPECT_FALSE(c.colorRow);
}

TEST(SelectionToolbar, WholeTextSelectedPutsDeleteFirst)
{
    Field f(QStringLiteral("abc"), {0, 3});
    const auto c = f.content();
    EXPECT_EQ(labels(c),
        (QStringList {QStringLiteral("删除"), QStringLiteral("复制"), QStringLiteral("剪切"),
            QStringLiteral("加粗"), QStringLiteral("倾斜"), QStringLiteral("下划线"),
            QStringLiteral("删除线")}));
    EXPECT_TRUE(c.colorRow);
    f.field.state()->setBoldFont(true);
    EXPECT_FALSE(labels(f.content()).contains(QStringLiteral("加粗")));
}

TEST(SelectionToolbar, TogglesActOnTheRunsRule)
{
    // The mark «粗 绿» fills offsets 0 to 4, so 6 to 7 selects just b.
    Field f(QStringLiteral("«粗 绿»abc‼"), {6, 7});
    auto c = f.content();
    EXPECT_EQ(c.tickColor, QStringLiteral("绿"));
    for (const ToolbarItem &item : c.commands)
        if (item.label == QStringLiteral("加粗"))
            item.action();
    // Switching bold off for b splits the run in three: the middle one keeps only its colour, the
    // outer two keep both rules.
    EXPECT_EQ(f.field.state()->value().text, QStringLiteral("«粗 绿»a‼«绿»b‼«粗 绿»c‼"));

    Field mixed(QStringLiteral("x«粗»ab‼"), {0, 5});
    for (const ToolbarItem &item : mixed.content().commands)
        if (item.label == QStringLiteral("倾斜"))
            item.action();
    // The selection holds plain x and bold a. Both end up in one run with the italic rule alone,
    // so a loses its bold, while b outside the selection keeps it.
    EXPECT_EQ(mixed.field.state()->value().text, QStringLiteral("«斜»xa‼«粗»b‼"));
}

TEST(SelectionToolbar, DeleteRemovesTheSelection)
{
    Field f(QStringLiteral("abcd"), {1, 3});
    QApplication::clipboard()->setText(QStringLiteral("x"));
    const auto c = EditorAdaptiveTextSelectionToolbar::content(
        &f.field, EditorAdaptiveTextSelectionToolbar::fieldItems(&f.field));
    EXPECT_TRUE(labels(c).contains(QStringLiteral("粘贴")));
    EXPECT_FALSE(labels(c).contains(QStringLiteral("删除"))) << "select all is still offered";
    // Called on the field directly, because a partial selection gets no delete command.
    f.field.deleteSelection();
    EXPECT_EQ(f.field.state()->value().text, QStringLiteral("ad"));
}

// A read-only field (proof-reading) offers nothing that changes its text: no delete, no styles, no
// colours; a style applied anyway changes nothing either.
TEST(SelectionToolbar, ReadOnlyOffersNothingThatChangesTheText)
{
    struct Case
    {
        const char *name;
        TextSelection selection;
        QStringList expected;
    };
    const QList<Case> cases {
        {"part of the text selected", {1, 3}, {QStringLiteral("复制"), QStringLiteral("全选")}},
        {"the whole text selected", {0, 4}, {QStringLiteral("复制")}},
    };
    for (const Case &c : cases) {
        Field f(QStringLiteral("甲乙丙丁"), c.selection);
        f.field.setReadOnly(true);
        // With text on the clipboard, the missing paste command comes from the field being
        // read-only and not from having nothing to paste.
        QApplication::clipboard()->setText(QStringLiteral("x"));
        const auto content = f.content();
        EXPECT_EQ(labels(content), c.expected) << c.name;
        EXPECT_FALSE(content.colorRow) << c.name;
        for (const ToolbarItem &item : content.commands)
            item.action();
        f.field.state()->setSelectionSpan(SpanRule().copyWith(true));
        EXPECT_EQ(f.field.state()->value().text, QStringLiteral("甲乙丙丁")) << c.name;
    }
}

// A right click at the offset, and the selection toolbar it opened.
EditorAdaptiveTextSelectionToolbar *rightClick(BoundPage &p, int offset)
{
    const QPoint at = p.field->caretRect(offset).center().toPoint();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, p.field->mapToGlobal(at));
    QApplication::sendEvent(p.field, &menu);
    QApplication::processEvents();
    // Null when no popup is open or it is of another class, so callers assert on the result before
    // using it.
    return qobject_cast<EditorAdaptiveTextSelectionToolbar *>(QApplication::activePopupWidget());
}

// Right-clicking a selection opens the toolbar as a popup: the field keeps showing its selection and
// the page is not told that nothing is selected.
TEST(SelectionToolbar, TheSelectionStaysWhileTheToolbarIsOpen)
{
    BoundPage p(QStringLiteral("甲乙«粗»丙丁‼戊"));
    p.page.controller.setSelection(0, 6);
    // Offsets 0 to 6 hold 甲乙, the three characters of the mark and 丙; the mark is not counted,
    // which leaves 3.
    ASSERT_EQ(p.page.selectedWords, QList<int> {3});
    EditorAdaptiveTextSelectionToolbar *toolbar = rightClick(p, 3);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(p.area->core()->content()->focused());
    EXPECT_TRUE(p.area->core()->content()->isFocusBlock()) << "the run still shows its edges";
    EXPECT_EQ(p.page.selectedWords, QList<int> {3});
    toolbar->close();
    QApplication::processEvents();
    EXPECT_TRUE(p.area->core()->content()->focused());
}

// Near the top of the window there is no room above the selection: the toolbar goes below it, inside
// the window, wherever the window stands on the screen.
TEST(SelectionToolbar, PlacedBelowNearTheWindowsTop)
{
    BoundPage p(QStringLiteral("甲乙丙丁戊己庚辛"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    p.page.editor->resize(760, 300);
    // The window stands low on the screen, its top 320 above the bottom edge: there is room above
    // the selection on the screen, but not inside the window.
    p.page.editor->move(screen.left(), screen.bottom() - 320);
    QApplication::processEvents();
    p.page.controller.setSelection(0, 4);
    EditorAdaptiveTextSelectionToolbar *toolbar = rightClick(p, 2);
    ASSERT_NE(toolbar, nullptr);
    const QRect window = p.page.editor->frameGeometry();
    const int selectionBottom = p.field->mapToGlobal(p.field->caretRect(4).bottomLeft().toPoint()).y();
    EXPECT_GE(toolbar->geometry().top(), selectionBottom) << "below the selection";
    EXPECT_TRUE(window.contains(toolbar->geometry())) << "inside the window";
    toolbar->close();
}

} // namespace
