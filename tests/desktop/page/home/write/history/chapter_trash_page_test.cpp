/*
 * Tests the trash of a book's chapters: how long each is still kept, what the listing deletes, how
 * chapters and their volumes are restored or removed, and which row is selected afterwards.
 * Chapters are trashed with the test clock set back, so their ages are exact. Tests that call
 * ready() on a view model must advance the manual scheduler for the list to follow changes, which
 * listShows() does. The last two tests open the page itself and date the trash by the system
 * clock.
 */
#include "history_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/hostile_text.h"
#include "tool/tasks/detach_logged.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTextBrowser>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Trash times come from the fixture's clock, while list refreshes depend on the separate manual
// scheduler, so a test can move either without the other.
class ChapterTrashPageTest : public HistoryFixture
{
protected:
    // Trashes the chapter as if `ago` milliseconds before the clock's now.
    void trashAgo(std::int64_t id, qint64 ago)
    {
        // The clock is put back only after the trashing has completed, or the chapter could get
        // the wrong time. A negative `ago` dates it ahead of now.
        const qint64 now = clock.now;
        clock.now = now - ago;
        waitFor(chapters.trashChapter(id));
        clock.now = now;
    }

    // Also true for a chapter in the trash; it turns false once the chapter is deleted for good.
    bool exists(std::int64_t id) { return chapters.getChapterIgnoreTrashed(id).has_value(); }

    // "title:days" of each listed chapter.
    static QStringList listed(const ChapterTrashPageVm &vm)
    {
        QStringList rows;
        for (const ChapterTrashVo &chapter : vm.chapters())
            rows << QStringLiteral("%1:%2").arg(chapter.title).arg(chapter.days);
        return rows;
    }

    // Runs the monitor's throttle until the list shows the rows.
    ::testing::AssertionResult listShows(ChapterTrashPageVm &vm, const QStringList &rows)
    {
        // The scheduler is advanced on each poll, not just once, so a change that is noticed late
        // still gets its refresh.
        if (waitUntil([&] {
                scheduler.advance(1000);
                return listed(vm) == rows;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the list shows " << listed(vm).join(QLatin1Char(' ')).toStdString();
    }

    static constexpr qint64 hour = 60LL * 60 * 1000;
    ManualScheduler scheduler;
};

TEST_F(ChapterTrashPageTest, ListingCountsTheDaysLeftAndDeletesWhatExpired)
{
    struct Case
    {
        const char *name;
        qint64 ago;
        // Days left, or -1 when the listing deletes the chapter.
        qint64 days;
    };
    // The values fit the whole days left until day 31, but at least 1 and at most 30: 29 days 12
    // hours leaves a day and a half, shown as 1, and 30 days 23 hours leaves one hour, also shown
    // as 1. At exactly 31 days the chapter is deleted.
    const Case cases[] = {
        {"a few minutes ago", 5 * 60 * 1000, 30},
        {"29 days ago", 29 * day, 2},
        {"29 days 12 hours ago", 29 * day + 12 * hour, 1},
        {"30 days 23 hours ago", 30 * day + 23 * hour, 1},
        {"31 days ago", 31 * day, -1},
        {"40 days ago", 40 * day, -1},
        // The clock guard: a date far ahead of this device's clock is kept and never expires here.
        {"two years ahead", -2 * 365 * day, 30},
    };
    // Runs parallel to the cases, so ids[i] belongs to cases[i] in the checks at the end.
    QList<std::int64_t> ids;
    for (const Case &c : cases) {
        ids << chapter(0, QString::fromUtf8(c.name), QStringLiteral("正文"));
        trashAgo(ids.last(), c.ago);
    }
    ChapterTrashPageVm vm(bookId, &chapters, &scheduler);
    // Loads the list directly, so it can be read on return without advancing the scheduler.
    vm.load();
    QStringList expected;
    for (const Case &c : cases) {
        // Expired cases are left out. The others run from newest to oldest, except the one dated
        // ahead, which comes last.
        if (c.days > 0)
            expected << QStringLiteral("%1:%2").arg(QString::fromUtf8(c.name)).arg(c.days);
    }
    // Newest trash time first: the one dated ahead leads.
    expected.move(expected.size() - 1, 0);
    EXPECT_EQ(listed(vm), expected);
    EXPECT_EQ(vm.selectedIndex(), 0) << "the first is selected";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The deletion may finish after load() has returned, so it is waited for, while a chapter
        // that is kept must be there already.
        if (cases[i].days < 0)
            EXPECT_TRUE(waitUntil([&] { return !exists(ids[i]); })) << "deleted for good by the listing";
        else
            EXPECT_TRUE(exists(ids[i]));
    }
}

TEST_F(ChapterTrashPageTest, RestoringBringsTheVolumeBackAndDeletingTheLastChapterDeletesTheVolume)
{
    const std::int64_t kept = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    const std::int64_t gone = waitFor(volumes.createVolume(bookId, QStringLiteral("第二卷"))).id;
    const std::int64_t a = chapter(kept, QStringLiteral("甲"), QStringLiteral("甲文"));
    const std::int64_t b = chapter(gone, QStringLiteral("乙"), QStringLiteral("乙文"));
    const std::int64_t loose = chapter(0, QStringLiteral("丙"), QStringLiteral("丙文"));
    trashAgo(loose, 3 * hour);
    trashAgo(a, 2 * hour);
    // This chapter is already in the trash, trashed two hours earlier on its own. The other
    // volume's chapter is still live and gets into the trash only through its volume.
    waitFor(volumes.trashVolume(bookId, kept));
    waitFor(volumes.trashVolume(bookId, gone));
    ASSERT_TRUE(chapters.volumeDao().isVolumeInTrash(kept));
    // The chapters are now a minute, 2 hours 1 minute and 3 hours 1 minute in the trash, which
    // gives the order below and 30 days for each.
    clock.now += 60 * 1000;

    ChapterTrashPageVm vm(bookId, &chapters, &scheduler);
    vm.ready();
    ASSERT_TRUE(listShows(vm, {QStringLiteral("乙:30"), QStringLiteral("甲:30"), QStringLiteral("丙:30")}));
    EXPECT_EQ(vm.chapters().at(1).volumeName, QStringLiteral("第一卷"));

    // The detail menu acts on the selected chapter.
    vm.select(1);
    waitFor(vm.recoverChapter());
    EXPECT_FALSE(vm.selected().has_value()) << "nothing selected until the list is rebuilt";
    ASSERT_TRUE(listShows(vm, {QStringLiteral("乙:30"), QStringLiteral("丙:30")}));
    EXPECT_EQ(vm.selected()->title, QStringLiteral("乙")) << "the first is selected again";
    EXPECT_TRUE(chapters.getChapter(a).has_value());
    EXPECT_FALSE(chapters.volumeDao().isVolumeInTrash(kept)) << "its volume came back with it";
    // The chapter returns to the volume it came from, not to the top level.
    EXPECT_EQ(row(a).volumeId, kept);

    // A row menu acts on its own row.
    waitFor(vm.deleteChapter(vm.chapters().at(0)));
    // The deleted chapter was the only one of the second volume. The first volume still holds its
    // restored chapter, so it must survive.
    ASSERT_TRUE(listShows(vm, {QStringLiteral("丙:30")}));
    EXPECT_FALSE(exists(b));
    EXPECT_FALSE(chapters.volumeDao().getVolume(gone).has_value()) << "the emptied volume went with it";
    EXPECT_TRUE(chapters.volumeDao().getVolume(kept).has_value());
    // Called before the view model leaves its scope, as a counterpart to ready().
    vm.dispose();
}

TEST_F(ChapterTrashPageTest, TheSelectionFollowsItsChapterAndMovesOnWhenItLeavesElsewhere)
{
    const std::int64_t a = chapter(0, QStringLiteral("甲"), QStringLiteral("甲文"));
    const std::int64_t b = chapter(0, QStringLiteral("乙"), QStringLiteral("乙文"));
    trashAgo(a, 2 * hour);
    trashAgo(b, 1 * hour);
    ChapterTrashPageVm vm(bookId, &chapters, &scheduler);
    vm.ready();
    ASSERT_TRUE(listShows(vm, {QStringLiteral("乙:30"), QStringLiteral("甲:30")}));
    // Index 1 is the chapter trashed two hours ago, since the newer one leads the list.
    vm.select(1);
    const std::int64_t c = chapter(0, QStringLiteral("丁"), QStringLiteral("丁文"));
    trashAgo(c, 60 * 1000);
    ASSERT_TRUE(listShows(vm, {QStringLiteral("丁:30"), QStringLiteral("乙:30"), QStringLiteral("甲:30")}));
    // The new row pushed this chapter from index 1 to 2, so a selection kept by index would now be
    // on another chapter.
    EXPECT_EQ(vm.selected()->id, a) << "the selection stays on its chapter";

    // Restored on another device (here: straight through the manager) while selected.
    waitFor(chapters.recoverChapter(a, 0));
    ASSERT_TRUE(listShows(vm, {QStringLiteral("丁:30"), QStringLiteral("乙:30")}));
    // The selected chapter is gone, so the selection falls back to the first row.
    EXPECT_EQ(vm.selected()->id, c);
    vm.dispose();
}

// Covers the two texts built without a page: the short preview of a row and the line of details
// under a title.
TEST_F(ChapterTrashPageTest, RowsAndInformationLine)
{
    struct Case
    {
        const char *name;
        QString content;
        QString preview;
    };
    // Both samples have 40 characters, five over the limit. Each emoji takes two QChars, so 35 of
    // them are 70 units; a cut after 35 units would split a pair.
    const QString longText = QStringLiteral("一二三四五六七八九十").repeated(4);
    const QString wide = QStringLiteral("😀").repeated(40);
    // Leading blanks include the ideographic space and line breaks, but a line break inside the
    // text is kept.
    const Case cases[] = {
        {"leading blanks and blank lines", QStringLiteral("\n\n　　  雨夜。\n天明。"),
            QStringLiteral("雨夜。\n天明。")},
        {"cut after 35 characters", longText, longText.left(35)},
        {"surrogate pairs count as one character", wide, QStringLiteral("😀").repeated(35)},
        {"only blanks", QStringLiteral(" \n　"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChapterTrashPageVm::preview(c.content), c.preview);
    }
    ChapterTrashVo inVolume;
    inVolume.volumeName = QStringLiteral("第一卷");
    inVolume.wordCount = 1200;
    inVolume.days = 7;
    EXPECT_EQ(ChapterTrashPageVm::infoLine(inVolume), QStringLiteral("第一卷　　　1200字　　　剩余保留7天"));
    // Differs only in the volume name: without one, the line loses that field together with its
    // separator.
    ChapterTrashVo topLevel = inVolume;
    topLevel.volumeName.clear();
    EXPECT_EQ(ChapterTrashPageVm::infoLine(topLevel), QStringLiteral("1200字　　　剩余保留7天"));
}

TEST_F(ChapterTrashPageTest, PageShowsTheSelectedChapterAndRestoresFromItsMenu)
{
    // The page lists through the program's chapter manager, on the system clock.
    clock.now = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    const std::int64_t a = chapter(volumeId, QStringLiteral("甲"), QStringLiteral("  甲的正文"));
    const std::int64_t b = chapter(0, QStringLiteral("乙"), QStringLiteral("乙的正文"));
    trashAgo(a, 2 * hour);
    trashAgo(b, 1 * hour);
    detachLogged(ChapterTrashPage::goTo(bookId), QStringLiteral("test"));
    ChapterTrashPage *page = topPage<ChapterTrashPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->count() == 2; }));
    EXPECT_FALSE(page->detail()->isHidden());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("乙"));
    EXPECT_EQ(page->infoLabel()->text(), QStringLiteral("4字　　　剩余保留30天"));

    page->pressRow(1);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("甲"));
    // The two leading blanks are counted here, 2 + 4 = 6, and the text view shows them too, unlike
    // the preview.
    EXPECT_EQ(page->infoLabel()->text(), QStringLiteral("第一卷　　　6字　　　剩余保留30天"));
    EXPECT_EQ(page->textView()->toPlainText(), QStringLiteral("  甲的正文"));

    QMenu *menu = page->createMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("彻底删除"));
    // Restoring and deleting from this menu both take effect without a dialog to confirm.
    menu->actions().at(0)->trigger();
    ASSERT_TRUE(waitUntil([&] { return page->list()->count() == 1; }));
    EXPECT_TRUE(chapters.getChapter(a).has_value());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("乙"));

    // The remaining chapter is selected now, so a new menu is made to act on it.
    page->createMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(waitUntil([&] { return page->list()->count() == 0; }));
    EXPECT_TRUE(page->detail()->isHidden()) << "an empty trash shows no detail";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// A trashed chapter's title and volume may come from another device: shown as written.
TEST_F(ChapterTrashPageTest, TheDetailShowsMarkupInTitlesAsWritten)
{
    // The page reckons the days by the system clock, so trash times taken from another clock could
    // make the chapters look expired.
    clock.now = QDateTime::currentMSecsSinceEpoch();
    for (const testkit::HostileText &c : testkit::hostileTexts()) {
        SCOPED_TRACE(c.name);
        // The volume gets the same text as the chapter's title, so the information line is put to
        // the test as well as the title.
        const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, c.brief)).id;
        trashAgo(chapter(volumeId, c.brief, c.text), hour);
    }
    detachLogged(ChapterTrashPage::goTo(bookId), QStringLiteral("test"));
    ChapterTrashPage *page = topPage<ChapterTrashPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->count() == int(testkit::hostileTexts().size()); }));
    for (int row = 0; row < page->list()->count(); ++row) {
        SCOPED_TRACE(row);
        page->pressRow(row);
        // The chapters all share one trash time, so their order is not relied on: the title of
        // each row only has to equal one of the samples exactly.
        EXPECT_TRUE(testkit::hostileTexts().end()
            != std::find_if(testkit::hostileTexts().begin(), testkit::hostileTexts().end(),
                [&](const testkit::HostileText &c) { return c.brief == page->titleLabel()->text(); }));
        EXPECT_TRUE(testkit::showsAsWritten(page->titleLabel()));
        EXPECT_TRUE(testkit::showsAsWritten(page->infoLabel()));
    }
}

} // namespace
