#include "book_files.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import/import_marks.h"
#include "module/book/import_recovery.h"
#include "module/write/sync/doc_book_chapter.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/case_name.h"
#include "testkit/own_process.h"
#include "testkit/scoped_environment.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The folder both runs work in: the test's own, handed to the run that is killed (a process of its
// own, which runs the test again from its start) through the environment.
const char *const killedImportRoot = "CORVANE_TEST_KILLED_IMPORT_ROOT";

constexpr int volumeCount = 10;
constexpr int chaptersPerVolume = 446;
constexpr int bookChapters = volumeCount * chaptersPerVolume;

// A long book as authors bring them: ten volumes of 446 chapters.
QByteArray longBook()
{
    static const char *const numerals[volumeCount]
        = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    QString text = QStringLiteral("《长夜》\n作者：某人\n");
    int chapter = 0;
    for (int v = 0; v < volumeCount; ++v) {
        text += QStringLiteral("第%1卷 卷%2\n").arg(QString::fromUtf8(numerals[v])).arg(v + 1);
        for (int c = 0; c < chaptersPerVolume; ++c) {
            ++chapter;
            text += QStringLiteral("第%1章 夜行%1\n　　第%1章的正文，夜色如墨。\n").arg(chapter);
        }
    }
    return text.toUtf8();
}

// What the author does at the next start.
enum class Choice { remove, importAgain, keep };

struct KilledCase
{
    const char *name;
    qint64 killAt; // chapters stored when the run is killed
    bool sourceGone; // the author moved the file away before the next start
    Choice choice;
};

} // namespace

// A run killed by SIGKILL in the middle of a book import, and the start after it in the same data
// folder: the half-made book is known as unfinished there, and goes, comes again whole, or stays as
// the author chooses.
class KilledImportTest
    : public BookStoreFixture
    , public ::testing::WithParamInterface<KilledCase>
{
protected:
    // Nothing opens until start(): the killed run opens the stores in a process of its own.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (!qEnvironmentVariableIsSet(killedImportRoot))
            _environment.set(killedImportRoot, home());
        root = qEnvironmentVariable(killedImportRoot);
        source = QDir(root).filePath(QStringLiteral("长夜.txt"));
        if (!QFileInfo::exists(source))
            book_files::write(source, longBook());
    }

    // The program's stores and worker over the shared folder, as a start opens them.
    void start()
    {
        openIn(root);
        openStores(root);
    }

    // Runs in a process of its own: the import, killed once `chapters` chapters are stored.
    void importUntilKilled(qint64 chapters)
    {
        start();
        qint64 stored = 0;
        const Unwatch watching
            = syncManager().watchDocStatus([&stored, chapters](const QList<DocumentClient> &records, bool) {
                  for (const DocumentClient &record : records)
                      stored += record.type == DocBookChapter::documentType ? 1 : 0;
                  if (stored >= chapters)
                      ::kill(::getpid(), SIGKILL);
              });
        BookImExport io(*process);
        waitFor(io.importBook({source}));
        ADD_FAILURE() << "the import ended before " << chapters << " chapters were stored";
    }

    qint64 bookCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM `book`")); }
    qint64 chapterCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM `book_chapter`")); }

    QString root;
    QString source;

private:
    ScopedEnvironment _environment;
};

TEST_P(KilledImportTest, TheNextStartKnowsTheBookIsUnfinished)
{
    const KilledCase &c = GetParam();
    {
        const testkit::DeathTestStyle style("threadsafe");
        EXPECT_EXIT(importUntilKilled(c.killAt), ::testing::KilledBySignal(SIGKILL), "");
    }
    if (c.sourceGone) {
        ASSERT_TRUE(QFile::rename(source, source + QStringLiteral(".moved")));
    }

    start();
    ASSERT_EQ(bookCount(), 1) << "the killed run left a book";
    const qint64 stored = chapterCount();
    EXPECT_GE(stored, c.killAt);
    EXPECT_LT(stored, bookChapters) << "the run was killed before the book was whole";
    const QList<UnfinishedImport> unfinished = waitFor(ImportRecovery::find(dataDir, uid));
    ASSERT_EQ(unfinished.size(), 1);
    const UnfinishedImport &found = unfinished.first();
    EXPECT_EQ(found.mark.name, QStringLiteral("长夜"));
    EXPECT_EQ(found.mark.source, QFileInfo(source).absoluteFilePath());
    EXPECT_EQ(found.chapters, stored);
    EXPECT_EQ(found.sourceExists, !c.sourceGone);
    EXPECT_TRUE(waitFor(ImportRecovery::find(dataDir, uid + 1)).isEmpty()) << "another account's start";

    switch (c.choice) {
    case Choice::remove:
        waitFor(ImportRecovery::remove(found));
        EXPECT_EQ(bookCount(), 0);
        EXPECT_EQ(chapterCount(), 0);
        break;
    case Choice::importAgain: {
        waitFor(ImportRecovery::remove(found));
        BookImExport io(*process);
        EXPECT_EQ(waitFor(io.importBook({found.mark.source})), QStringList {QStringLiteral("长夜")});
        EXPECT_EQ(bookCount(), 1);
        EXPECT_EQ(chapterCount(), bookChapters) << "whole this time";
        break;
    }
    case Choice::keep:
        ImportRecovery::keep(found);
        EXPECT_EQ(bookCount(), 1);
        EXPECT_EQ(chapterCount(), stored);
        break;
    }
    EXPECT_TRUE(waitFor(ImportRecovery::find(dataDir, uid)).isEmpty()) << "asked once";
    EXPECT_TRUE(QDir(ImportMarks::folder(dataDir)).isEmpty()) << "no mark is left";
}

INSTANTIATE_TEST_SUITE_P(Killed, KilledImportTest,
    ::testing::Values(KilledCase {"KilledAt600AndRemoved", 600, false, Choice::remove},
        KilledCase {"KilledAt3000AndImportedAgain", 3000, false, Choice::importAgain},
        KilledCase {"KilledAt4000WithTheFileGoneAndKept", 4000, true, Choice::keep}),
    testkit::CaseName());
