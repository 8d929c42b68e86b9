/*
 * Drives the static members of the chapter and outline modules against a mounted page with a real
 * book. Each test opens its chapters first and mounts afterwards, because the modules act on
 * whatever tab the page has active. Results are read from the session, the stored rows, the
 * toasts, the dialogs and the recorded page hooks. Members called on the wrong kind of tab must
 * fail with a message that asks for the right one.
 */
#include "engine_fixture.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_outline.h"

#include <gtest/gtest.h>

class ModuleChapterTest : public WriteEngineFixture
{
protected:
    // Three chapters of the book's top level; the page opens on the one given.
    void openVolume(int open)
    {
        // The ids are collected in the order of creation, so ids[i] belongs to the chapter titled
        // with i + 1.
        for (int i = 0; i < 3; ++i)
            ids << createChapter(QStringLiteral("第%1章").arg(i + 1), QStringLiteral("正文%1").arg(i + 1));
        openChapter(ids[open]);
        mount();
    }

    // Gives -1 when the active tab is not a chapter, so a comparison fails instead of reading
    // through a null session.
    std::int64_t openId() const
    {
        ChapterSession *chapter = chapterAction.chapterOpt();
        return chapter ? chapter->param().chapterId : -1;
    }

    QList<std::int64_t> ids;
};

TEST_F(ModuleChapterTest, SwitchingFollowsTheRulesOfEachId)
{
    openVolume(0);
    struct Case
    {
        const char *name;
        std::int64_t id;
        int expectedOpen; // index into ids
        QStringList toasts;
    };
    // The cases form one walk, each starting where the one before it ended: the open index goes 0,
    // 0, 1, 2, 2, 1, 0. Moving a line changes what the following ones expect.
    const Case cases[] = {
        {"the open chapter's own id does nothing", ids[0], 0, {}},
        {"previous of the first chapter", ModuleChapter::previousId, 0, {QStringLiteral("没有上一章了")}},
        {"next", ModuleChapter::nextId, 1, {}},
        {"next again", ModuleChapter::nextId, 2, {}},
        {"next of the last chapter", ModuleChapter::nextId, 2, {QStringLiteral("没有下一章了")}},
        {"previous", ModuleChapter::previousId, 1, {}},
        {"a chapter by id", ids[0], 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a message at one end of the book is not counted again in
        // the next step.
        toasts.clear();
        waitFor(ModuleChapter::switchChapter(c.id));
        EXPECT_EQ(openId(), ids[c.expectedOpen]);
        EXPECT_EQ(toasts, c.toasts);
    }
}

TEST_F(ModuleChapterTest, CreatingAnnouncesThenOpensANewChapterAtTheEnd)
{
    openVolume(1);
    int announced = 0;
    model->onCreateChapter = [&] { ++announced; };
    waitFor(ModuleChapter::switchChapter(ModuleChapter::createId));
    EXPECT_EQ(announced, 1);
    const std::int64_t created = openId();
    EXPECT_FALSE(ids.contains(created));
    EXPECT_GT(created, 0);
    // Asks for the successor of the last chapter by its sort value, which proves that the new
    // chapter was placed behind it and not merely created.
    EXPECT_EQ(chapters.getNextId(bookId, 0, row(ids[2]).sort), std::optional<std::int64_t>(created));
}

TEST_F(ModuleChapterTest, ChapterMembersOnAnOutlineTabAskForAChapter)
{
    openVolume(0);
    // The outline becomes the active tab while the chapter stays in the book, so the failures
    // below come from the tab and not from an empty page.
    openOutlineTab();
    int announced = 0;
    model->onCreateChapter = [&] { ++announced; };
    EXPECT_EQ(
        failureOf([] { waitFor(ModuleChapter::switchChapter(ModuleChapter::createId)); }), "请先打开章节");
    EXPECT_EQ(announced, 1) << "the callback runs before the check";
    EXPECT_EQ(failureOf([] { waitFor(ModuleChapter::switchChapter(1)); }), "请先打开章节");
    EXPECT_EQ(failureOf([] { ModuleChapter::showChapterInfo(); }), "请先打开章节");
    EXPECT_EQ(failureOf([] { ModuleChapter::previewChapter(); }), "请先打开章节");
    EXPECT_EQ(failureOf([] { ModuleChapter::exportChapter(); }), "请先打开章节");
    EXPECT_EQ(failureOf([] { waitFor(ModuleChapter::deleteChapter()); }), "请先打开章节");
    // None of the refused calls may have reached the page's hooks before failing.
    EXPECT_TRUE(chapterAction.hooks.isEmpty());
}

TEST_F(ModuleChapterTest, HooksReceiveTheOpenChapter)
{
    openVolume(1);
    ModuleChapter::showChapterInfo();
    ModuleChapter::previewChapter();
    ModuleChapter::exportChapter();
    EXPECT_EQ(chapterAction.hooks,
        (QStringList {
            QStringLiteral("info"), QStringLiteral("preview %1").arg(ids[1]), QStringLiteral("export")}));
    // Index 1 is the second chapter, hence the title 第2章.
    EXPECT_EQ(ModuleChapter::getChapterInfo().title, QStringLiteral("第2章"));
}

TEST_F(ModuleChapterTest, DeletingAsksAndTrashesOnlyWhenConfirmed)
{
    openVolume(1);
    // With false the dialog goes unconfirmed: it is shown, but the row must keep a trash time of
    // 0. The same call is then repeated with consent.
    copyOnConfirm = false;
    waitFor(ModuleChapter::deleteChapter());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("删除章节"));
    EXPECT_EQ(dialogs[0].text, QStringLiteral("章节删除后，可通过章节回收站恢复，是否确认删除？"));
    EXPECT_EQ(row(ids[1]).trashedAt, 0);

    copyOnConfirm = true;
    waitFor(ModuleChapter::deleteChapter());
    // The trash time is polled because it may be written after the call has finished.
    EXPECT_TRUE(waitUntil([&] { return row(ids[1]).trashedAt > 0; }));
}

TEST_F(ModuleChapterTest, WaitingSaveFlushesTheTypedText)
{
    openVolume(0);
    // The text goes into the editor only. The check below reads the stored row, so it holds only
    // if waitingSave has written the pending change.
    ModuleEditor::setContent(QStringLiteral("刚刚写下的字"));
    waitFor(ModuleChapter::waitingSave());
    EXPECT_EQ(row(ids[0]).content, QStringLiteral("刚刚写下的字"));
}

TEST_F(ModuleChapterTest, OutlineMembersNeedAnOutlineTab)
{
    openVolume(0);
    EXPECT_EQ(failureOf([] { ModuleOutline::showOutlineInfo(); }), "请先打开大纲");
    EXPECT_EQ(failureOf([] { waitFor(ModuleOutline::switchOutline(1)); }), "请先打开大纲");
    // The page's own outline action is bound by the same rule as the script module.
    EXPECT_EQ(failureOf([this] { waitFor(outlineAction.exportOutline()); }), "请先打开大纲");

    openOutlineTab();
    // This outline is only stored, not opened, so the later switch has to load it.
    const std::int64_t second = createOutline(QStringLiteral("支线"), QStringLiteral("另一条"));
    ModuleOutline::showOutlineInfo();
    waitFor(outlineAction.exportOutline());
    waitFor(ModuleOutline::switchOutline(second));
    // Both the session and the editor are checked: the tab must carry the new id and the editor
    // must show the new text.
    EXPECT_EQ(outlineAction.outline().param().outlineId, second);
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("另一条"));
}
