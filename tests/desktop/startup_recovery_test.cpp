#include "lifecycle/startup_recovery.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import/import_marks.h"
#include "module/book/import_recovery.h"
#include "testkit/book/book_window_fixture.h"
#include "testkit/case_name.h"
#include "tool/app/recovery_notices.h"
#include "tool/tasks/detach_logged.h"
#include "widget/dialog/confirm_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <optional>

#include <gtest/gtest.h>

namespace {

struct UnfinishedCase
{
    const char *name;
    bool sourceGone;
    bool confirm; // the confirm button ("重新导入", or "删除" when the file is gone), else cancel
    // What the shelf holds afterwards: the book's chapters (0: no book).
    qint64 chapters;
    const char *toast;
};

void PrintTo(const UnfinishedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Whether a task that waits on a dialog the test answers has ended.
struct Running
{
    bool done = false;
};

QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Running> running)
{
    co_await std::move(task);
    running->done = true;
}

int openPrompts(QWidget *window)
{
    int open = 0;
    for (PromptDialog *dialog : window->findChildren<PromptDialog *>())
        open += dialog->isOpen() ? 1 : 0;
    return open;
}

} // namespace

class StartupRecoveryTest : public BookWindowFixture
{
protected:
    qint64 scalar(const QString &sql)
    {
        auto statement = db().prepare(sql);
        return statement.step() ? statement.columnInt64(0) : -1;
    }

    // A book of three chapters imported from its file, and the mark a run killed half-way through
    // its import would have left.
    QString unfinishedBook()
    {
        const QString file = path(QStringLiteral("山海记.txt"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("第1章 甲\n一\n第2章 乙\n二\n第3章 丙\n三\n").toUtf8());
        out.close();
        waitFor(BookImExport(*process).importBook({file}));
        // The run was killed after the first chapter.
        db().exec(QStringLiteral("DELETE FROM `book_chapter` WHERE `sort` > 0"));
        ImportMark mark;
        mark.uid = uid;
        mark.source = file;
        mark.name = QStringLiteral("山海记");
        mark.createdAt = scalar(QStringLiteral("SELECT `createdAt` FROM `book`"));
        ImportMarks::begin(dataDir, mark);
        return file;
    }
};

// The recoveries of a start are told in one dialog, once: what was reset and what to do.
TEST_F(StartupRecoveryTest, TheRecoveriesAreToldOnceInOneDialog)
{
    RecoveryNotices::post({QStringLiteral("设置文件已损坏。"), QStringLiteral("请重新登录。")});
    RecoveryNotices::post({QStringLiteral("WebDAV 密码无法读取。"), QStringLiteral("请重新输入。")});
    auto running = std::make_shared<Running>();
    detachLogged(track(StartupRecovery::tellRecoveries(), running), QStringLiteral("tellRecoveries"));
    auto *dialog = openDialog<PromptDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), RecoveryNotices::title);
    EXPECT_EQ(dialog->contentLabel()->text(),
        QStringLiteral("设置文件已损坏。\n请重新登录。\n\nWebDAV 密码无法读取。\n请重新输入。"));
    EXPECT_FALSE(running->done) << "waits for the author";
    dialog->onConfirm();
    EXPECT_TRUE(waitUntil([&running] { return running->done; }));

    EXPECT_TRUE(waitUntil([this] { return openPrompts(window->window) == 0; }));
    waitFor(StartupRecovery::tellRecoveries());
    EXPECT_EQ(openPrompts(window->window), 0) << "nothing more to tell";
}

class StartupUnfinishedImportTest
    : public StartupRecoveryTest
    , public ::testing::WithParamInterface<UnfinishedCase>
{
};

// A book whose import a killed run cut short is offered at the next start: imported again from its
// file, removed, or (its file gone) kept as it is.
TEST_P(StartupUnfinishedImportTest, TheAuthorChoosesWhatBecomesOfTheBook)
{
    const UnfinishedCase &c = GetParam();
    const QString file = unfinishedBook();
    if (c.sourceGone) {
        ASSERT_TRUE(QFile::remove(file));
    }
    auto running = std::make_shared<Running>();
    detachLogged(track(StartupRecovery::offerUnfinishedImports(dataDir, uid), running),
        QStringLiteral("offerUnfinishedImports"));
    auto *dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), StartupRecovery::unfinishedTitle);
    const QString text = dialog->contentLabel()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("《山海记》"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("只导入了 1 章"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
    EXPECT_EQ(dialog->standardOptions().btnConfirm,
        c.sourceGone ? QStringLiteral("删除") : QStringLiteral("重新导入"));
    EXPECT_EQ(
        dialog->standardOptions().btnCancel, c.sourceGone ? QStringLiteral("保留") : QStringLiteral("删除"));
    if (c.confirm)
        dialog->onConfirm();
    else
        dialog->onCancel();
    ASSERT_TRUE(waitUntil([&running] { return running->done; }));
    if (c.toast) {
        EXPECT_TRUE(waitUntil([this, &c] { return toasts.contains(QString::fromUtf8(c.toast)); }))
            << toasts.join(QLatin1Char('|')).toStdString();
    }
    if (c.chapters == 0) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM `book`")), 0);
    } else {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM `book`")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM `book_chapter`")), c.chapters);
    }
    EXPECT_TRUE(QDir(ImportMarks::folder(dataDir)).isEmpty()) << "asked once";
    EXPECT_TRUE(waitFor(ImportRecovery::find(dataDir, uid)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Choices, StartupUnfinishedImportTest,
    ::testing::Values(UnfinishedCase {"ImportedAgain", false, true, 3, "创建书籍\n《山海记》"},
        UnfinishedCase {"Removed", false, false, 0, "已删除《山海记》"},
        UnfinishedCase {"RemovedWithItsFileGone", true, true, 0, "已删除《山海记》"},
        UnfinishedCase {"KeptWithItsFileGone", true, false, 1, nullptr}),
    testkit::CaseName());
