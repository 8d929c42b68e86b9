/*
 * Drives an EditController through a page and checks what reaches the bound session, the text and
 * the recorded notifications. Most tests build an EditorPage, bind a FakeSession and wait for that
 * to finish, act through the controller, then read back the source text or what the page and
 * session recorded. The order matters: a session has to be bound before there is text to edit, lay
 * out or search. Some results may arrive only once the event loop has turned, so several tests
 * process events between the action and the check.
 */
#include "editor_page.h"
#include "module/editor/printers.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"
#include "widget/editor/input_area.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Page = EditorPage;

// Returns the message of an AppException thrown by f, as a std::string that compares with the
// plain literals. When nothing is thrown the result is empty, so an expected message also proves
// that the call raised. An exception of another type is not caught here and fails the test.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppException &e) {
        return e.message().toStdString();
    }
    return {};
}

TEST(EditController, WithoutSessionTextOperationsRaiseAndViewOperationsDoNothing)
{
    Page page;
    EXPECT_EQ(page.editor->placeholderText(), QStringLiteral("编辑器未打开章节或大纲"));
    EXPECT_EQ(errorOf([&] { page.controller.getTitle(); }), "无编辑会话");
    // These calls are made without errorOf, so an exception from one of them would fail the test
    // by itself.
    page.controller.undo();
    page.controller.scrollToTop();
    page.controller.hideInteractionToolbar();
    page.controller.showKeyboard();
    page.controller.hideKeyboard();
    EXPECT_FALSE(page.controller.hasFocus());
}

TEST(EditController, BindingReplacesTheShownSessionAndRefusesDuplicates)
{
    Page page;
    FakeSession a(1, QStringLiteral("甲文"));
    FakeSession b(2, QStringLiteral("乙文"));
    waitFor(page.controller.bindSession(&a));
    EXPECT_EQ(page.controller.getSourceContent(), QStringLiteral("甲文"));
    waitFor(page.controller.bindSession(&b));
    // Binding b lets go of a first: a sees one unbind, and the tab list holds b alone at index 0
    // instead of growing to two.
    EXPECT_EQ(a.unbinds, 1);
    EXPECT_EQ(page.controller.tabs(), QList<EditSession *> {&b});
    EXPECT_EQ(page.indexes.last(), 0);
    EXPECT_EQ(page.counts.last(), 1);
    EXPECT_EQ(page.controller.getSourceContent(), QStringLiteral("乙文"));
    // A different object with the id of b. Duplicates are judged by edit id, not by address, and
    // the refused bind must leave b in place.
    FakeSession again(2, QString());
    EXPECT_EQ(errorOf([&] { waitFor(page.controller.bindSession(&again)); }), "重复绑定 editId:2");
    EXPECT_EQ(page.controller.getSessionById(2), &b);
    EXPECT_EQ(page.controller.getSessionById(9), nullptr);

    FakeSession stranger(7, QString());
    // The number of index notifications is kept so that unbinding a session that was never bound
    // can be shown to send none.
    const qsizetype calls = page.indexes.size();
    page.controller.unbindSession(&stranger);
    EXPECT_EQ(page.indexes.size(), calls);
    page.controller.unbindSession(&b);
    // With the last session gone the index becomes -1 and the count 0, and text operations raise
    // again as before the first bind.
    EXPECT_EQ(page.indexes.last(), -1);
    EXPECT_EQ(page.counts.last(), 0);
    EXPECT_EQ(errorOf([&] { page.controller.getTitle(); }), "无编辑会话");
}

TEST(EditController, ClosingTheEditorSavesTheLastChangeWithForce)
{
    // Unbinding the session and destroying the whole editor both save the change of the last 600 ms.
    for (const bool destroyEditor : {false, true}) {
        SCOPED_TRACE(destroyEditor ? "editor destroyed" : "session unbound");
        auto page = std::make_unique<Page>();
        FakeSession a(1, QStringLiteral("abc"));
        waitFor(page->controller.bindSession(&a));
        page->controller.insertContent(QStringLiteral("d"), 3);
        QApplication::processEvents();
        // No events are processed after this second insertion, so "e" is still a fresh change when
        // the editor or the session goes away.
        page->controller.insertContent(QStringLiteral("e"), 4);
        if (destroyEditor)
            page->editor.reset();
        else
            page->controller.unbindSession(&a);
        // The forced save may need some turns of the event loop. The loop stops as soon as the
        // last update is a forced one, and after 20 rounds at the latest, so a save that never
        // comes fails the checks below instead of hanging.
        for (int i = 0; i < 20 && (a.updates.isEmpty() || !a.updates.last().force); ++i)
            QApplication::processEvents();
        ASSERT_FALSE(a.updates.isEmpty());
        EXPECT_EQ(a.updates.last().content, QStringLiteral("abcde"));
        EXPECT_TRUE(a.updates.last().force);
    }
}

TEST(EditController, TabInsertsTheIndentAtTheCaret)
{
    Page page;
    FakeSession a(1, QStringLiteral("甲乙"));
    waitFor(page.controller.bindSession(&a));
    InputArea *area = page.controller.input();
    area->contentField()->setFocus();
    page.controller.setSelection(1, 1);
    // Tab at offset 1 puts two full-width spaces between the characters. Backtab must neither
    // insert a second indent nor take the first one away.
    QTest::keyClick(area->contentField(), Qt::Key_Tab);
    EXPECT_EQ(page.controller.getSourceContent(), QStringLiteral("甲　　乙"));
    QTest::keyClick(area->contentField(), Qt::Key_Backtab);
    EXPECT_EQ(page.controller.getSourceContent(), QStringLiteral("甲　　乙"));
}

class EditorSettingsTest : public TempHomeTest
{
};

// One controller is made before the settings are written, so a value kept from its construction
// would fail from the first case on.
TEST_F(EditorSettingsTest, GridLineAndFontSettingsAreReadAtEveryCall)
{
    waitFor(kv().preInit(home()));
    EditController controller;
    struct Case
    {
        qint64 value;
        std::optional<GridLine> style;
        QRgb color;
    };
    // Style and colour are chosen separately: 0 and 5 both give no style, yet 0 has the
    // translucent colour and 5 the opaque one. Of the five values, only 2 gives a solid line and
    // only 3 a dashed one.
    for (const Case &c : {Case {2, GridLine::solid, 0x30242A39}, Case {3, GridLine::dash, 0xFF242A39},
             Case {5, std::nullopt, 0xFF242A39}, Case {-1, std::nullopt, 0xFF242A39},
             Case {0, std::nullopt, 0x30242A39}}) {
        waitFor(kv().setInt(QStringLiteral("EditorGridLine"), c.value));
        EXPECT_EQ(controller.gridLine(), c.style) << c.value;
        EXPECT_EQ(controller.gridLineColor().rgba(), c.color) << c.value;
    }
    EXPECT_EQ(controller.fontColor().rgba(), 0xFF242A39u);
    EXPECT_EQ(controller.editFontSize(), 16);
    // With nothing stored the size is 16; a stored 3 is raised to 12 when it is read.
    waitFor(kv().setInt(QStringLiteral("EditorEditFontSize"), 3));
    EXPECT_EQ(controller.editFontSize(), 12);
    EXPECT_TRUE(controller.isIndent());
    EXPECT_EQ(controller.getKeepLine(), -1);
}

} // namespace

namespace {

TEST(EditController, OneKeyLayoutReplacesTheTextAsAUserChange)
{
    // The session is declared before the page and so outlives the controller it is bound to.
    FakeSession a(1, QStringLiteral("　　甲\n　　乙"));
    Page page;
    waitFor(page.controller.bindSession(&a));
    QStringList toasts;
    QObject::connect(&page.controller, &EditController::formatDone, [&](const QString &m) { toasts << m; });
    page.controller.format();
    EXPECT_EQ(toasts, QStringList {QStringLiteral("排版完成")}) << "shown even without a change";
    // The text already has its indents, so the layout changes nothing and must not leave an empty
    // undo step.
    EXPECT_FALSE(page.controller.input()->core()->history().canUndo());

    // The program's own layout: indented paragraphs, the author's blank lines kept.
    FakeSession b(2, QStringLiteral(" 甲 \n\n乙"));
    Page laidOut;
    waitFor(laidOut.controller.bindSession(&b));
    laidOut.controller.format();
    // The spaces around the first character are trimmed, and the blank line is kept but gets an
    // indent too. A single undo brings back the whole text.
    EXPECT_EQ(laidOut.controller.getSourceContent(), QStringLiteral("　　甲\n　　\n　　乙"));
    laidOut.controller.undo();
    EXPECT_EQ(laidOut.controller.getSourceContent(), QStringLiteral(" 甲 \n\n乙"));

    // The composer gets the text and the caret and returns both. This one indents lines that are
    // already indented and ends each with a line break, a result the built-in layout would not
    // give, so the check shows which of the two ran.
    page.controller.setComposer([](const QString &text, int cursor, bool indent, bool, int) {
        QString out;
        for (const QString &line : text.split(QLatin1Char('\n')))
            out += (indent ? QStringLiteral("　　") : QString()) + line + QLatin1Char('\n');
        return std::make_pair(out, cursor + 2);
    });
    page.controller.format();
    EXPECT_EQ(page.controller.getSourceContent(), QStringLiteral("　　　　甲\n　　　　乙\n"));
    EXPECT_EQ(toasts.size(), 2);
    // The first format left the history empty, so the extra undo has to stop at the text as it was
    // bound.
    page.controller.undo();
    page.controller.undo();
    EXPECT_EQ(page.controller.getSourceContent(), QStringLiteral("　　甲\n　　乙"));
}

TEST(EditController, SearchIsCreatedOnceAndFollowsTheText)
{
    FakeSession a(1, QStringLiteral("风起了，风停了"));
    Page page;
    waitFor(page.controller.bindSession(&a));
    const auto search = page.controller.createSearch();
    EXPECT_EQ(page.controller.createSearch(), search);
    QApplication::processEvents();
    // Two calls to createSearch must leave one registration; a second would run the search twice
    // after a change.
    EXPECT_EQ(page.controller.contentChanger()->exclusive().size(), 1);
    search->search(QStringLiteral("风"));
    QApplication::processEvents();
    EXPECT_EQ(page.controller.magicController()->magics().size(), 2);
    page.controller.insertContent(QStringLiteral("风"), 0);
    // The new search does not run inside insertContent, so the event loop gets a few turns before
    // the count goes from two matches to three.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(page.controller.magicController()->magics().size(), 3)
        << "the search runs again after a change";
    page.controller.destroySearch();
    QApplication::processEvents();
    EXPECT_TRUE(page.controller.magicController()->magics().isEmpty());
}

} // namespace
