/*
 * Drives the outline list and its editor as an author would, by clicks, menus and input method
 * events, and then reads the outcome from the outline store. One route holds both pages and shows
 * one on top, so home() and editor() also tell which page the author is on. Edits reach the store
 * through throttled saves on a worker, hence the many waits. The last two tests leave the widgets
 * out and run the editor's view model on a hand-moved clock, to fix the order of typing, saving
 * and changes from elsewhere.
 */
#include "desktop/page/home/write/outline/edit_outline_page.h"
#include "desktop/page/home/write/outline/outline_home_page.h"
#include "desktop/page/home/write/outline/outline_home_route.h"
#include "module/book/outline_manager.h"
#include "module/editor/editor_editable_text_state.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/book/book_window_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/hostile_text.h"
#include "tool/storage/local_value_storage.h"
#include "util/novel/writes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/editor/simple_editor.h"

#include <QAction>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The outline area of the plug-in panel over a real book store, worker and sync engine.
class OutlinePagesTest : public BookWindowFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since it opens the store that the new book goes into.
        BookWindowFixture::SetUp();
        bookId = newBook(QStringLiteral("长夜"));
    }

    void TearDown() override
    {
        // The route has to go while the store is still open, so this runs before the base tears it
        // down.
        closeRoute();
        BookWindowFixture::TearDown();
    }

    void openRoute()
    {
        route = new OutlineHomeRoute(bookId, window->window);
        route->setGeometry(0, 0, 320, 700);
        route->show();
        // home() is tested before it is used, as it is null until the list page is on top. Tests
        // may read the cards as soon as this returns.
        ASSERT_TRUE(waitUntil([&] { return home() && home()->isReady(); }));
    }

    // Closing hands the editor's pending typing to a last save: wait for it before the store closes.
    void closeRoute()
    {
        // Deleting null does nothing, so this also works after a test that never opened the route
        // or has deleted it and cleared the pointer.
        delete route;
        route = nullptr;
        // Waits one full throttle window and 200 ms more, so that a save due at the window's end
        // also has time to be written.
        settle(EditOutlinePageVm::throttleDelay.count() + 200);
    }

    OutlineHomePage *home() const
    {
        // The cast gives null when another page is on top, so a null here means "not on the list"
        // and needs no separate check.
        return route ? qobject_cast<OutlineHomePage *>(route->topPage()) : nullptr;
    }
    EditOutlinePage *editor() const
    {
        return route ? qobject_cast<EditOutlinePage *>(route->topPage()) : nullptr;
    }

    bool editorReady() const
    {
        // Covers the page and not its text: tests on an existing outline also wait for its title
        // to appear before they type.
        return waitUntil([&] { return editor() && editor()->isReady(); });
    }

    // Goes straight to the manager, past the pages, so it can also play the part of another device
    // while a page is open. The outline is stored when this returns.
    std::int64_t createOutline(std::int64_t type, const QString &title, const QString &content = {})
    {
        return waitFor(
            outlineManager().createNewOutline(bookId, type, title, content, Writes::wordCount(content)))
            .id;
    }

    QStringList titles() const
    {
        QStringList shown;
        // A card reads title|type|preview, so the part before the first bar is the title. Titles
        // in tests that use this must not hold a bar themselves.
        for (const QString &card : home()->cardTexts())
            shown << card.section(QLatin1Char('|'), 0, 0);
        return shown;
    }

    // Compares the whole label and gives null if none matches. Callers use the result directly, so
    // the label must be one the menu holds.
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *entry : menu->actions()) {
            if (entry->text() == text)
                return entry;
        }
        return nullptr;
    }

    // Typing into the title field, one character at a time, as the input method commits Chinese.
    void typeTitle(const QString &text) const
    {
        // Goes by UTF-16 unit and sends each as its own commit, so that each causes its own
        // change. Keep to characters of one unit, as an emoji would arrive in halves.
        for (QChar c : text) {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QCoreApplication::sendEvent(editor()->titleField(), &event);
        }
    }

    // Typing into the content editor, as the input method delivers it.
    void typeContent(const QString &text) const
    {
        // Replaces the whole value and puts the caret at its end; callers pass the full text so
        // far, not just the added part.
        editor()->contentState()->updateEditingValue(
            TextEditingValue(text, TextSelection::collapsed(int(text.size()))));
    }

    std::int64_t bookId = 0;
    OutlineHomeRoute *route = nullptr;
};

// The five outlines are made in an order that differs from their title order, so the two sort
// modes cannot pass for each other. Type 7 has no chip of its own, and the outline in the other
// book must not turn up in this list.
TEST_F(OutlinePagesTest, ListFiltersByTypeChipAndSortsByTheChosenMode)
{
    createOutline(2, QStringLiteral("乙"), QStringLiteral("\n　　主线开篇"));
    createOutline(1, QStringLiteral("甲甲"));
    createOutline(3, QStringLiteral("丙"));
    createOutline(0, QStringLiteral("丁"));
    createOutline(7, QStringLiteral("戊"));
    const std::int64_t otherBook = newBook(QStringLiteral("别的书"));
    waitFor(outlineManager().createNewOutline(otherBook, 2, QStringLiteral("外"), QString(), 0));
    openRoute();

    // No stored mode: titles ascending, shorter first.
    EXPECT_EQ(action(home()->sortMenu(), QStringLiteral("名称正序"))->isChecked(), true);
    // The one-character titles follow their code points: 丁 is U+4E01, 丙 U+4E19, 乙 U+4E59 and 戊
    // U+620A.
    EXPECT_EQ(titles(),
        QStringList({QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("戊"),
            QStringLiteral("甲甲")}));
    // The preview drops the leading break and the full-width indent.
    EXPECT_TRUE(home()->cardTexts().contains(QStringLiteral("乙|情节大纲|主线开篇")))
        << home()->cardTexts().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(home()->cardTexts().contains(QStringLiteral("戊|未知大纲|")));

    struct Chip
    {
        const char *name;
        int index;
        QStringList titles;
    };
    // Chip positions are not types: position 4 stands for type 0, and position 0 shows everything,
    // type 7 included. It comes last so that the sort checks below start from the full list.
    const QList<Chip> chips {
        {"plot", 2, {QStringLiteral("乙")}},
        {"summary", 1, {QStringLiteral("甲甲")}},
        {"characters", 3, {QStringLiteral("丙")}},
        {"other", 4, {QStringLiteral("丁")}},
        {"all", 0,
            {QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("戊"),
                QStringLiteral("甲甲")}},
    };
    for (const Chip &c : chips) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(home()->chips().at(c.index), Qt::LeftButton);
        EXPECT_EQ(titles(), c.titles);
        EXPECT_TRUE(home()->chips().at(c.index)->isChecked());
    }

    // Newest first is the creation order reversed: 戊 was made last and 乙 first. The choice is
    // stored as 4, and the write is awaited because it happens in the background.
    action(home()->sortMenu(), QStringLiteral("创建时间倒序"))->trigger();
    EXPECT_EQ(titles(),
        QStringList({QStringLiteral("戊"), QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("甲甲"),
            QStringLiteral("乙")}));
    EXPECT_TRUE(waitUntil([] { return kv().getInt(OutlineHomePageVm::sortKey) == 4; }));
    // Moves away and back, so the mode the next list starts with is the last one chosen.
    action(home()->sortMenu(), QStringLiteral("名称倒序"))->trigger();
    EXPECT_EQ(titles().first(), QStringLiteral("甲甲"));
    action(home()->sortMenu(), QStringLiteral("创建时间倒序"))->trigger();
    EXPECT_TRUE(waitUntil([] { return kv().getInt(OutlineHomePageVm::sortKey) == 4; }));

    // The next list starts with the stored mode.
    closeRoute();
    openRoute();
    EXPECT_TRUE(action(home()->sortMenu(), QStringLiteral("创建时间倒序"))->isChecked());
    EXPECT_EQ(titles().first(), QStringLiteral("戊"));
}

// Outlines come from other devices too: a title or a body holding markup is shown as written.
TEST_F(OutlinePagesTest, CardsShowMarkupInTitlesAndBodiesAsWritten)
{
    for (const testkit::HostileText &c : testkit::hostileTexts())
        createOutline(2, c.brief, QStringLiteral("\n") + c.text);
    openRoute();
    // Makes sure each outline has its card; the loop below would pass over a missing one in
    // silence.
    ASSERT_EQ(home()->cards().size(), testkit::hostileTexts().size());
    QStringList tips;
    // Cards are sorted by title and not by creation, so the tool tips are collected and searched
    // instead of being matched by position. They are checked apart from the labels because Qt
    // decides on rich text for a tool tip separately.
    for (QFrame *card : home()->cards()) {
        tips << testkit::toolTipShows(
            card->findChild<QLabel *>(QStringLiteral("OutlineCardTitle"))->toolTip());
        for (const char *part : {"OutlineCardTitle", "OutlineCardType", "OutlineCardPreview"}) {
            SCOPED_TRACE(part);
            EXPECT_TRUE(testkit::showsAsWritten(card->findChild<QLabel *>(QString::fromLatin1(part))));
        }
    }
    for (const testkit::HostileText &c : testkit::hostileTexts())
        EXPECT_TRUE(tips.contains(c.brief)) << c.name << ": " << tips.join(QLatin1Char(',')).toStdString();
}

// The outline is made behind the open list, which is not reopened or told to refresh, so it has to
// hear of the change from the store.
TEST_F(OutlinePagesTest, AnEmptyListShowsThePlaceholderAndFollowsOutlinesMadeElsewhere)
{
    openRoute();
    EXPECT_TRUE(home()->showsEmpty());
    createOutline(2, QStringLiteral("另一端的大纲"));
    EXPECT_TRUE(waitUntil([&] { return titles() == QStringList {QStringLiteral("另一端的大纲")}; }));
    EXPECT_FALSE(home()->showsEmpty());
}

TEST_F(OutlinePagesTest, TypingATitleCreatesTheOutlineWithTheChipsTypeAndSavesTheLastKeystroke)
{
    openRoute();
    // The chosen chip sets the type of an outline added from the list: chip 2 gives type 2, while
    // the chip for all gives type 0 in the next test.
    QTest::mouseClick(home()->chips().at(2), Qt::LeftButton);
    QTest::mouseClick(home()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    EXPECT_EQ(editor()->typeButton()->text(), QStringLiteral("情节大纲"));
    // A burst inside one throttle window: the first keystroke creates the outline, the last is saved
    // when the window ends.
    typeTitle(QStringLiteral("夜行长街"));
    // The id becomes positive once the outline is stored. The later keystrokes must go to that
    // same record, or the list would hold one outline per save.
    ASSERT_TRUE(waitUntil([&] { return editor()->vm()->outlineId() > 0; }));
    const std::int64_t id = editor()->vm()->outlineId();
    EXPECT_TRUE(waitUntil([&] {
        return outlineManager().getBookOutlinePo(id)->title == QStringLiteral("夜行长街");
    })) << outlineManager().getBookOutlinePo(id)->title.toStdString();
    const BookOutlinePo stored = *outlineManager().getBookOutlinePo(id);
    EXPECT_EQ(stored.type, 2);
    EXPECT_EQ(stored.content, QString());
    EXPECT_EQ(stored.bookId, bookId);
    EXPECT_EQ(outlineManager().listOutlineVo(bookId, std::nullopt, 1).size(), 1) << "later saves change it";

    QTest::mouseClick(editor()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return titles() == QStringList {QStringLiteral("夜行长街")}; }));
}

// With no title typed the store gets a default one, and with the chip for all selected the type is
// 0. The tags in the text must be stored letter for letter.
TEST_F(OutlinePagesTest, ContentTypedFirstUnderAllMakesAnUntitledOtherOutline)
{
    openRoute();
    QTest::mouseClick(home()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    EXPECT_EQ(editor()->typeButton()->text(), QStringLiteral("其它大纲"));
    const QString text = QStringLiteral("　　林夜在雨中醒来😀，<b>没有</b>记忆。");
    // Feeds the growing text unit by unit. The emoji takes units 10 and 11, so left(10) ends on
    // half of it, and the last step must still store it whole.
    for (int i = 1; i <= text.size(); ++i)
        typeContent(text.left(i));
    ASSERT_TRUE(waitUntil([&] { return editor()->vm()->outlineId() > 0; }));
    const std::int64_t id = editor()->vm()->outlineId();
    EXPECT_TRUE(waitUntil([&] { return outlineManager().getBookOutlinePo(id)->content == text; }));
    const BookOutlinePo stored = *outlineManager().getBookOutlinePo(id);
    EXPECT_EQ(stored.title, QStringLiteral("未命名大纲"));
    EXPECT_EQ(stored.type, 0);
    EXPECT_EQ(stored.wordCount, Writes::wordCount(text));
    EXPECT_TRUE(editor()->canUndo()) << "typing goes into the history";
}

TEST_F(OutlinePagesTest, ClosingThePanelRightAfterTypingSavesThePendingText)
{
    const std::int64_t id = createOutline(1, QStringLiteral("旧题"), QStringLiteral("旧文"));
    openRoute();
    ASSERT_EQ(home()->cards().size(), 1);
    QTest::mouseClick(home()->cards().first(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    // The stored title has to arrive first; typing earlier would mix with the text still being
    // loaded.
    ASSERT_TRUE(waitUntil([&] { return editor()->titleField()->text() == QStringLiteral("旧题"); }));
    EXPECT_EQ(editor()->contentState()->value().text, QStringLiteral("旧文"));
    EXPECT_EQ(editor()->typeButton()->text(), QStringLiteral("书籍概要"));

    editor()->titleField()->clear();
    typeTitle(QStringLiteral("新题目"));
    typeContent(QStringLiteral("旧文新"));
    typeContent(QStringLiteral("旧文新句"));
    // Deletes the route directly instead of through closeRoute(), as its settling is not part of
    // what is tested. Clearing the pointer keeps TearDown from deleting it again.
    delete route;
    route = nullptr;
    // Title and content each have their own late change, and both must be in the store; a single
    // rescued field is not enough.
    EXPECT_TRUE(waitUntil([&] {
        const BookOutlinePo stored = *outlineManager().getBookOutlinePo(id);
        return stored.title == QStringLiteral("新题目") && stored.content == QStringLiteral("旧文新句");
    })) << outlineManager().getBookOutlinePo(id)->title.toStdString();
}

// An existing outline saves the new type without any typing. A new one has no record yet, so the
// choice waits in the editor until the first keystroke makes it.
TEST_F(OutlinePagesTest, TypeChoiceSavesAnExistingOutlineAndOnlyPresetsANewOne)
{
    const std::int64_t id = createOutline(1, QStringLiteral("人物表"));
    openRoute();
    QTest::mouseClick(home()->cards().first(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    ASSERT_TRUE(waitUntil([&] { return editor()->typeButton()->text() == QStringLiteral("书籍概要"); }));
    action(editor()->typeMenu(), QStringLiteral("人物大纲"))->trigger();
    EXPECT_EQ(editor()->typeButton()->text(), QStringLiteral("人物大纲"));
    EXPECT_TRUE(waitUntil([&] { return outlineManager().getBookOutlinePo(id)->type == 3; }));
    // Type 0 is checked on its own, because a zero could easily be taken for "no type chosen" and
    // left unsaved.
    action(editor()->typeMenu(), QStringLiteral("其它大纲"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return outlineManager().getBookOutlinePo(id)->type == 0; }));

    QTest::mouseClick(editor()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }));
    QTest::mouseClick(home()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    action(editor()->typeMenu(), QStringLiteral("情节大纲"))->trigger();
    // Gives a wrongly started save time to reach the store before the outlines are counted; the
    // one found is the outline made at the start.
    settle(100);
    EXPECT_EQ(outlineManager().listOutlineVo(bookId, std::nullopt, 1).size(), 1)
        << "nothing typed, nothing made";
    typeTitle(QStringLiteral("新"));
    ASSERT_TRUE(waitUntil([&] { return editor()->vm()->outlineId() > 0; }));
    EXPECT_EQ(outlineManager().getBookOutlinePo(editor()->vm()->outlineId())->type, 2);
}

TEST_F(OutlinePagesTest, DeletingReturnsToAListWithoutTheOutline)
{
    createOutline(2, QStringLiteral("留下"));
    const std::int64_t id = createOutline(2, QStringLiteral("删掉"));
    openRoute();
    // In title order 删掉 stands before 留下, which makes card 0 the one to delete although it was
    // made last.
    ASSERT_EQ(titles(), QStringList({QStringLiteral("删掉"), QStringLiteral("留下")}));
    QTest::mouseClick(home()->cards().at(0), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    ASSERT_TRUE(waitUntil([&] { return editor()->titleField()->text() == QStringLiteral("删掉"); }));
    action(editor()->moreMenu(), QStringLiteral("删除"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }));
    // Read without waiting: the editor returns to the list after the record is gone. The list
    // itself refreshes a little later, so that check does wait.
    EXPECT_FALSE(outlineManager().getBookOutlinePo(id).has_value());
    EXPECT_TRUE(waitUntil([&] { return titles() == QStringList {QStringLiteral("留下")}; }));
}

// The title is awaited first, so the deletion meets an editor that has finished loading its
// outline.
TEST_F(OutlinePagesTest, AnOutlineDeletedElsewhereClosesItsEditor)
{
    const std::int64_t id = createOutline(3, QStringLiteral("别处删除"));
    openRoute();
    QTest::mouseClick(home()->cards().first(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    ASSERT_TRUE(waitUntil([&] { return editor()->titleField()->text() == QStringLiteral("别处删除"); }));
    waitFor(outlineManager().deleteOutline(id));
    EXPECT_TRUE(waitUntil([&] { return home() != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return home()->showsEmpty(); }));
}

TEST_F(OutlinePagesTest, TitleAndContentKeepToTheirLimits)
{
    openRoute();
    QTest::mouseClick(home()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    // One character more than the title may hold; the field keeps the first 20 and the save goes
    // through.
    typeTitle(QString(21, QChar(u'章')));
    EXPECT_EQ(editor()->titleField()->text(), QString(20, QChar(u'章')));
    // Must stay longer than kLimit: if the limit is ever raised to this length, the text is no
    // longer cut and the check proves nothing.
    typeContent(QString(10001, QChar(u'字')));
    EXPECT_EQ(editor()->contentState()->value().text.size(), SimpleEditor::kLimit);
    ASSERT_TRUE(waitUntil([&] { return editor()->vm()->outlineId() > 0; }));
    const std::int64_t id = editor()->vm()->outlineId();
    EXPECT_TRUE(waitUntil([&] {
        const BookOutlinePo stored = *outlineManager().getBookOutlinePo(id);
        return stored.title == QString(20, QChar(u'章')) && stored.content.size() == SimpleEditor::kLimit;
    }));
}

// The refused title and an accepted type change run side by side, to show that one failing field
// does not hold back the other, and that the author's text outlives the refusal.
TEST_F(OutlinePagesTest, AFailedSaveTellsTheAuthorOnceAndKeepsTheText)
{
    const std::int64_t id = createOutline(1, QStringLiteral("原题"));
    openRoute();
    QTest::mouseClick(home()->cards().first(), Qt::LeftButton);
    ASSERT_TRUE(editorReady());
    ASSERT_TRUE(waitUntil([&] { return editor()->titleField()->text() == QStringLiteral("原题"); }));
    // The store refuses a title over 20 characters (the field never lets one through).
    editor()->vm()->onTitleChange(QString(21, QChar(u'纲')));
    auto *dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("保存失败"));
    EXPECT_EQ(dialog->contentLabel()->text(),
        QStringLiteral(
            "当前大纲内容保存失败，为保障你的数据安全，请自行备份内容或导出大纲。\n失败原因：文档15的属性"
            "\"title\"长度不正确[1,20]"));
    // A second failure while the author reads the first asks nothing more.
    editor()->vm()->onTypeChange(2);
    // Lets the first window run out, so the next title is a new attempt that fails again and not a
    // change folded into the first.
    settle(EditOutlinePageVm::throttleDelay.count() + 200);
    editor()->vm()->onTitleChange(QString(22, QChar(u'纲')));
    settle(300);
    int open = 0;
    // Counts open dialogs rather than found ones, since a closed dialog may still be a child of
    // the window.
    for (auto *shown : window->window->findChildren<ConfirmDialog *>())
        open += shown->isOpen() ? 1 : 0;
    EXPECT_EQ(open, 1);
    dialog->onConfirm();
    EXPECT_EQ(outlineManager().getBookOutlinePo(id)->title, QStringLiteral("原题"));
    EXPECT_TRUE(waitUntil([&] { return outlineManager().getBookOutlinePo(id)->type == 2; }))
        << "a save that can be stored still is";
    EXPECT_EQ(editor()->vm()->title(), QString(22, QChar(u'纲')));
}

// The throttles on a clock the test moves: the first change of a burst is saved at once, the rest
// of the window is dropped but for the last change, which is saved when the window ends.
TEST_F(OutlinePagesTest, TheLastChangeOfABurstIsSavedWhenTheWindowEnds)
{
    const std::int64_t id = createOutline(2, QStringLiteral("原题"), QStringLiteral("原文"));
    // Declared before the view model, which keeps a pointer to it, so it is destroyed after it.
    ManualScheduler scheduler;
    EditOutlinePageVm vm({bookId, id, -1}, outlineManager(), scheduler, &scheduler);
    vm.refresh();
    ASSERT_TRUE(waitUntil([&] { return vm.title() == QStringLiteral("原题"); }));
    EXPECT_EQ(vm.type(), 2);

    auto storedTitle = [&] { return outlineManager().getBookOutlinePo(id)->title; };
    vm.onTitleChange(QStringLiteral("一"));
    // Moves no time but runs what is already due, which is the save of the burst's first change.
    scheduler.advance(0);
    EXPECT_TRUE(waitUntil([&] { return storedTitle() == QStringLiteral("一"); }))
        << storedTitle().toStdString();
    // Records are stamped from the same clock, which still stands at 0.
    EXPECT_EQ(outlineManager().getBookOutlinePo(id)->updatedAt, 0);
    scheduler.advance(100);
    vm.onTitleChange(QStringLiteral("一二"));
    vm.onTitleChange(QStringLiteral("一二三"));
    // 100 + (delay - 101) = delay - 1, so the clock stops one millisecond before the window ends.
    scheduler.advance(EditOutlinePageVm::throttleDelay.count() - 101);
    // This is real time, not the test's clock: it lets the worker finish a save that came too
    // early, which would then be seen.
    settle(200);
    EXPECT_EQ(storedTitle(), QStringLiteral("一")) << "the window is still open";
    // The missing millisecond closes the window. 一二三 is saved, 一二 is skipped, and the record
    // carries the time of this save.
    scheduler.advance(1);
    EXPECT_TRUE(waitUntil([&] { return storedTitle() == QStringLiteral("一二三"); }))
        << storedTitle().toStdString();
    EXPECT_EQ(outlineManager().getBookOutlinePo(id)->updatedAt, scheduler.nowMs());
    EXPECT_EQ(outlineManager().getBookOutlinePo(id)->content, QStringLiteral("原文"))
        << "only the title is saved";
}

// A save refused because another device saved first is made once more over the newer record.
TEST_F(OutlinePagesTest, TypingRefusedAsStaleIsSavedOverTheNewerRecord)
{
    const std::int64_t id = createOutline(2, QStringLiteral("原题"), QStringLiteral("原文"));
    ManualScheduler scheduler;
    EditOutlinePageVm vm({bookId, id, -1}, outlineManager(), scheduler, &scheduler);
    // Counts the failures the author would be told about; the refused first attempt must not be
    // one of them.
    int failures = 0;
    QObject::connect(&vm, &EditOutlinePageVm::saveFailed, &vm, [&] { ++failures; });
    vm.refresh();
    ASSERT_TRUE(waitUntil([&] { return vm.title() == QStringLiteral("原题"); }));

    // The change is queued on the scheduler and stays there until advance(0), which leaves room
    // for the other device to save in between.
    vm.onTitleChange(QStringLiteral("我的新题"));
    // Another device changes the content before the title's save goes out.
    OutlineManager::OutlineEdit edit;
    edit.content = QStringLiteral("别处的文");
    // Reads the optional content, so it has to come after the line that sets it. The title is left
    // unset, and this edit does not touch it.
    edit.wordCount = Writes::wordCount(*edit.content);
    waitFor(
        outlineManager().modifyOutline(waitFor(syncManager().getDocumentClient(id)).value(), false, edit));
    // The title's save goes out now, based on the record as it was before the other edit, and is
    // refused the first time.
    scheduler.advance(0);

    EXPECT_TRUE(waitUntil([&] {
        return outlineManager().getBookOutlinePo(id)->title == QStringLiteral("我的新题");
    })) << outlineManager().getBookOutlinePo(id)->title.toStdString();
    // The second attempt carries the title alone, so the other device's content survives beside
    // it.
    EXPECT_EQ(outlineManager().getBookOutlinePo(id)->content, QStringLiteral("别处的文"));
    EXPECT_TRUE(waitUntil([&] { return vm.content() == QStringLiteral("别处的文"); }));
    EXPECT_EQ(vm.title(), QStringLiteral("我的新题")) << "the typing stays in the field";
    EXPECT_EQ(failures, 0);
    vm.dispose();
}

} // namespace
