/*
 * Drives the cloud sync dialog against the real sync engine and checks the figures it derives for
 * the space card. The list test keeps one dialog open while chapters arrive, are written here and
 * come into conflict, and expects the rows to follow without reopening it. Others switch the
 * upload mode back and forth and ask for the dialog in offline mode. The last test needs no
 * window, as it calls static functions of the view model with plain values.
 */
#include "desktop/page/home/write/space/chapter_conflict_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_dialog.h"
#include "module/account/master.h"
#include "space_fixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SyncCloudDialogTest : public SpaceFixture
{
protected:
    SyncCloudDialog *openCloud(Completer<QVariant> &completion)
    {
        auto *dialog = new SyncCloudDialog(syncManager());
        completion = dialog->open();
        EXPECT_TRUE(waitUntil([&] { return dialog->isStarted() && dialog->vm()->loaded(); }));
        return dialog;
    }

    // A row's text is its fields joined by a bar, with the name first and the state last.
    // Including the bar in both comparisons makes them match whole fields, so 第三章 doesn't match a
    // row named 第三章 雪; the fields between are ignored.
    static bool hasRow(SyncCloudDialog *dialog, const QString &name, const QString &state)
    {
        for (const QString &row : dialog->rowTexts()) {
            if (row.startsWith(name + QLatin1Char('|')) && row.endsWith(QLatin1Char('|') + state))
                return true;
        }
        return false;
    }
};

TEST_F(SyncCloudDialogTest, TheListFollowsWhatWaitsForUploadAndAConflictOpensItsDialog)
{
    // Counts by `isOpen` rather than by the children found, because a dismissed dialog may still
    // be a child of the window for a while.
    const auto openConflicts = [this] {
        int open = 0;
        for (auto *shown : window->window->findChildren<ChapterConflictDialog *>())
            open += shown->isOpen() ? 1 : 0;
        return open;
    };
    // Everything came from the other device: nothing waits.
    const QString cid = author->create(14, {{"bookId", book}, {"title", QStringLiteral("第一章")}});
    apply();
    Completer<QVariant> completion;
    SyncCloudDialog *dialog = openCloud(completion);
    EXPECT_TRUE(dialog->emptyShown()) << dialog->rowTexts().join(QLatin1Char('\n')).toStdString();
    // The fixture numbers its packages from 1, and the single `apply` above carried both the book
    // and this chapter.
    EXPECT_EQ(dialog->sequence()->text(), QStringLiteral("当前同步序列：1"));
    EXPECT_NE(dialog->spaceTitle()->text(), QStringLiteral("加载中..."));

    // A chapter written here waits for upload.
    const qint64 bookId = idOf(book);
    waitFor(chapters.createNewChapter(
        bookId, 0, QStringLiteral("第二章 新写"), QStringLiteral("正文"), false, 2));
    EXPECT_TRUE(waitUntil([&] {
        return hasRow(dialog, QStringLiteral("第二章 新写"), QStringLiteral("待上传"));
    })) << dialog->rowTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dialog->emptyShown());

    // The same chapter edited on both devices is in conflict; its row opens the conflict dialog.
    ChapterEdit edit;
    edit.content = QStringLiteral("本机");
    edit.updatedAt = 1'700'000'100'000;
    // The dialog is still open while the conflict is made, so the row has to appear through its
    // own updates.
    const qint64 id = conflictedChapter(
        {{"title", QStringLiteral("第三章")}}, edit, {{"content", QStringLiteral("他机")}});
    EXPECT_TRUE(waitUntil([&] {
        return hasRow(dialog, QStringLiteral("第三章"), QStringLiteral("章节多端冲突"));
    })) << dialog->rowTexts().join(QLatin1Char('\n')).toStdString();
    const QStringList rows = dialog->rowTexts();
    // A missing row gives an index equal to the number of rows, which the assertion below catches
    // before the index is used for a click.
    const qsizetype conflictRow = std::find_if(rows.begin(), rows.end(), [](const QString &row) {
        return row.startsWith(QStringLiteral("第三章|"));
    }) - rows.begin();
    ASSERT_LT(conflictRow, rows.size());
    // A waiting row is not a button.
    const qsizetype waitingRow = conflictRow == 0 ? 1 : 0;
    dialog->clickRow(int(waitingRow));
    settle(100);
    EXPECT_EQ(openConflicts(), 0);
    dialog->clickRow(int(conflictRow));
    auto *conflict = openDialog<ChapterConflictDialog>();
    ASSERT_NE(conflict, nullptr);
    EXPECT_EQ(conflict->vm()->chapterId(), id);
    // A second click while it is open opens no second dialog.
    dialog->clickRow(int(conflictRow));
    settle(100);
    EXPECT_EQ(openConflicts(), 1);
    conflict->dismiss();
    // The first conflict dialog has to be closed before the next click, since an open one keeps
    // the row from opening another.
    EXPECT_TRUE(waitUntil([&] { return openConflicts() == 0; }));
    dialog->clickRow(int(conflictRow));
    conflict = openDialog<ChapterConflictDialog>();
    ASSERT_NE(conflict, nullptr) << "once closed, the row opens it again";
    conflict->dismiss();
    Q_UNUSED(cid);

    // More cloud space is bought with the in-app currency.
    EXPECT_EQ(dialog->exchangeButton()->text(), QStringLiteral("灵石兑换"));
    EXPECT_FALSE(dialog->exchangeButton()->isHidden());
    dialog->dismiss();
    EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
}

TEST_F(SyncCloudDialogTest, SwitchingTheUploadModeTwiceReturnsToTheFirstModeEachTimeAskedAgain)
{
    Completer<QVariant> completion;
    SyncCloudDialog *dialog = openCloud(completion);
    ASSERT_TRUE(waitUntil([&] { return dialog->switchButton()->isVisible(); }));
    // The starting mode is read rather than assumed, so the test holds from either one, and the
    // second click restores it.
    const bool manual = waitFor(syncManager().isManualSync());
    const QString first = dialog->switchButton()->text();
    EXPECT_TRUE(
        first.startsWith(manual ? QStringLiteral("云同步上传：手动") : QStringLiteral("云同步上传：自动")));
    dialog->switchButton()->click();
    // The label changing is the sign that the switch has gone through; the stored mode is read
    // only after that.
    EXPECT_TRUE(waitUntil([&] { return dialog->switchButton()->text() != first; }));
    EXPECT_EQ(waitFor(syncManager().isManualSync()), !manual);
    dialog->switchButton()->click();
    EXPECT_TRUE(waitUntil([&] { return dialog->switchButton()->text() == first; }));
    EXPECT_EQ(waitFor(syncManager().isManualSync()), manual);
    dialog->dismiss();
}

TEST_F(SyncCloudDialogTest, TheOfflineGuestOnlyHearsWhyThereIsNoCloudSync)
{
    ASSERT_TRUE(Master::isAloneMode());
    // The call must finish by itself with no dialog to close. Comparing the complete list of
    // toasts also rules out a second message.
    waitFor(SyncCloudDialog::showDialog());
    EXPECT_EQ(toasts, QStringList {QStringLiteral("当前是单机模式，不能进行云同步")});
    EXPECT_TRUE(window->window->findChildren<SyncCloudDialog *>().isEmpty());
}

TEST(SyncCloudSpaceTest, TheCardShowsTheShareUsedAndFullOnlyWhenNothingMoreFits)
{
    struct Case
    {
        const char *name;
        CloudStat stat;
        double ratio;
        bool full;
        QString usage;
    };
    // `CloudStat` takes the total first and the used amount second, while the usage text puts used
    // before total. The ratio stops at 1: 4096 used of 1024 would be 4. A total of 0 can't be
    // divided by, so it counts as full with 10 bytes used and as empty with none.
    const Case cases[] = {
        {"half used", {2048, 1024}, 0.5, false, QStringLiteral("1 K / 2 K")},
        {"used exactly", {2048, 2048}, 1, true, QStringLiteral("2 K / 2 K")},
        {"used above the total", {1024, 4096}, 1, true, QStringLiteral("4 K / 1 K")},
        {"no space but something used", {0, 10}, 1, true, QStringLiteral("10 B / 0 B")},
        {"no space and nothing used", {0, 0}, 0, false, QStringLiteral("0 B / 0 B")},
        {"a part of a unit", {3 * 1024 * 1024, 1536}, 1536.0 / (3 * 1024 * 1024), false,
            QStringLiteral("1.5 K / 3 M")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CloudSpaceVo space = SyncCloudDialogVm::cloudSpaceOf(c.stat);
        EXPECT_TRUE(space.known);
        EXPECT_DOUBLE_EQ(space.ratio, c.ratio);
        EXPECT_EQ(space.full, c.full);
        EXPECT_EQ(space.usage, c.usage);
    }
    // Levels 0 and 1 are offered the upgrade, 2 and 3 are not. The first pair is spelled out
    // because the list's element type is deduced from it.
    for (const auto &[vip, shown] : {std::pair {0, true}, {1, true}, {2, false}, {3, false}}) {
        SCOPED_TRACE(vip);
        EXPECT_EQ(SyncCloudDialogVm::showUpgrade(vip), shown);
    }
}

} // namespace
