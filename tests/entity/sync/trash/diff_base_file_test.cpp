#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/document_path.h"
#include "entity/sync/trash/folder_handle.h"
#include "testkit/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

const QString cid = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
const QString otherCid = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ_-6789");

QByteArray bytesAt(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesBelow(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(dir).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

class DiffBaseFileTest : public TempHomeTest
{
protected:
    QString diff() const { return path("document/7/diff"); }
};

TEST_F(DiffBaseFileTest, CommitMovesStagedCopiesOntoBases)
{
    QDir().mkpath(diff());
    // One attribute has a base already, the other gets its first.
    const QString existing = DiffBaseFile::stage(diff(), cid, 2, "old");
    DiffBaseFile::commitStagedDiffFile(diff(), {existing});
    ASSERT_EQ(DiffBaseFile::readBase(diff(), cid, 2), QByteArray("old"));

    const QStringList staged {DiffBaseFile::stage(diff(), cid, 2, "new text"),
        DiffBaseFile::stage(diff(), otherCid, 16, "first copy")};
    DiffBaseFile::stage(diff(), otherCid, 32, "staged but not listed");
    DiffBaseFile::commitStagedDiffFile(diff(), staged);

    EXPECT_EQ(DiffBaseFile::readBase(diff(), cid, 2), QByteArray("new text"));
    EXPECT_EQ(DiffBaseFile::readBase(diff(), otherCid, 16), QByteArray("first copy"));
    EXPECT_EQ(DiffBaseFile::readBase(diff(), otherCid, 32), std::nullopt);
    EXPECT_EQ(filesBelow(diff()), (QStringList {otherCid + "/16", cid + "/2"}));
}

// Copies listed for a stage folder that another run cleaned away meanwhile: the commit says so
// instead of reporting the copies in place, and the base copies stay as they were. With nothing
// listed there is nothing to say.
TEST_F(DiffBaseFileTest, CommitOfListedCopiesWithoutTheirStageFolderFails)
{
    DiffBaseFile::commitStagedDiffFile(diff(), {DiffBaseFile::stage(diff(), cid, 4, "base")});
    const QStringList listed {
        DiffBaseFile::stage(diff(), cid, 4, "new"), DiffBaseFile::stage(diff(), cid, 8, "first")};
    DiffBaseFile::cleanStagedDiffFile(diff());
    try {
        DiffBaseFile::commitStagedDiffFile(diff(), listed);
        ADD_FAILURE() << "no failure";
    } catch (const DocSyncException &error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("无法提交差量副本 ") + DiffBaseFile::stageFolder(diff()) + u':'))
            << error.message().toStdString();
    }
    EXPECT_EQ(filesBelow(diff()), QStringList {cid + "/4"});
    EXPECT_EQ(DiffBaseFile::readBase(diff(), cid, 4), QByteArray("base"));

    EXPECT_NO_THROW(DiffBaseFile::commitStagedDiffFile(diff(), {}));
    EXPECT_EQ(filesBelow(diff()), QStringList {cid + "/4"});
}

TEST_F(DiffBaseFileTest, CommitOfAListedCopyThatIsGoneFails)
{
    // For a document with a folder already and for one whose folder is made by the commit.
    DiffBaseFile::commitStagedDiffFile(diff(), {DiffBaseFile::stage(diff(), cid, 1, "base")});
    for (const QString &target : {cid, otherCid}) {
        DiffBaseFile::stage(diff(), cid, 64, "present");
        EXPECT_THROW(DiffBaseFile::commitStagedDiffFile(diff(), {DiffBaseFile::stagePath(diff(), target, 4)}),
            DocSyncException)
            << target.toStdString();
    }
    EXPECT_EQ(DiffBaseFile::readBase(diff(), cid, 1), QByteArray("base"));
}

// A package may stage a value twice (it changed twice), and a large one stages thousands of copies,
// which several threads move; a failure is still the first in the list.
TEST_F(DiffBaseFileTest, CommitMovesEachListedCopyOnceAndReportsTheFirstFailureInListOrder)
{
    struct Case
    {
        const char *name;
        int documents;
        // Listed again after all others.
        QList<int> again;
        // Listed but never staged.
        QList<int> missing;
    };
    const Case cases[] = {
        {"a copy listed twice", 3, {0}, {}},
        {"many copies", 700, {}, {}},
        {"many copies, some listed twice", 700, {5, 650, 5}, {}},
        {"a missing copy in the first share", 700, {}, {100}},
        {"missing copies in two shares", 700, {}, {600, 100}},
        {"a missing copy in the last share only", 700, {}, {690}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(diff()).removeRecursively();
        const auto cidOf = [](int i) { return QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')); };
        // Half of the documents hold an older copy already.
        QStringList older;
        for (int i = 0; i < c.documents; i += 2)
            older << DiffBaseFile::stage(diff(), cidOf(i), 2, "old");
        DiffBaseFile::commitStagedDiffFile(diff(), older);
        QStringList listed;
        for (int i = 0; i < c.documents; ++i)
            listed << DiffBaseFile::stagePath(diff(), cidOf(i), 2);
        for (int i = 0; i < c.documents; ++i) {
            if (!c.missing.contains(i))
                DiffBaseFile::stage(diff(), cidOf(i), 2, "new " + cidOf(i).toLatin1());
        }
        for (const int i : c.again)
            listed << DiffBaseFile::stagePath(diff(), cidOf(i), 2);
        if (!c.missing.isEmpty()) {
            const int first = *std::min_element(c.missing.begin(), c.missing.end());
            try {
                DiffBaseFile::commitStagedDiffFile(diff(), listed);
                ADD_FAILURE() << "no failure";
            } catch (const DocSyncException &error) {
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法提交差量副本 ")
                    + DiffBaseFile::stagePath(diff(), cidOf(first), 2) + u':'))
                    << error.message().toStdString();
            }
            continue;
        }
        DiffBaseFile::commitStagedDiffFile(diff(), listed);
        for (int i = 0; i < c.documents; ++i) {
            ASSERT_EQ(DiffBaseFile::readBase(diff(), cidOf(i), 2), "new " + cidOf(i).toLatin1()) << i;
        }
        EXPECT_EQ(filesBelow(diff()).size(), c.documents);
    }
}

TEST_F(DiffBaseFileTest, CommitLeavesFilesOutsideTheStageFolder)
{
    QDir().mkpath(diff());
    const QString outside = path("precious");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    DiffBaseFile::stage(diff(), cid, 1, "x");
    const QString sneaky = DocumentPath::join({diff(), QStringLiteral("stage"), QStringLiteral(".."),
        QStringLiteral(".."), QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("precious")});
    DiffBaseFile::commitStagedDiffFile(diff(), {sneaky, outside});
    EXPECT_EQ(bytesAt(outside), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(diff() + "/stage"));
}

TEST_F(DiffBaseFileTest, CleanAndRemoveTouchOnlyTheirFolders)
{
    DiffBaseFile::stage(diff(), cid, 1, "a");
    DiffBaseFile::commitStagedDiffFile(diff(), {DiffBaseFile::stagePath(diff(), cid, 1)});
    DiffBaseFile::stage(diff(), otherCid, 1, "b");
    DiffBaseFile::commitStagedDiffFile(diff(), {DiffBaseFile::stagePath(diff(), otherCid, 1)});
    DiffBaseFile::stage(diff(), cid, 8, "staged");

    DiffBaseFile::cleanStagedDiffFile(diff());
    EXPECT_EQ(filesBelow(diff()), (QStringList {otherCid + "/1", cid + "/1"}));
    DiffBaseFile::removeBase(diff(), cid);
    EXPECT_EQ(filesBelow(diff()), (QStringList {otherCid + "/1"}));
}

// What lies at `<diff>/stage` when a package with nothing to move is committed, or the stage is
// cleaned: a left-over file must not fail every later commit, and a link is no way out.
TEST_F(DiffBaseFileTest, WhatLiesInTheStageFolderPlaceIsCleanedAway)
{
    struct Case
    {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"commit of nothing", [&] { DiffBaseFile::commitStagedDiffFile(diff(), {}); }},
        {"commit of only paths outside the stage",
            [&] { DiffBaseFile::commitStagedDiffFile(diff(), {path("precious")}); }},
        {"clean", [&] { DiffBaseFile::cleanStagedDiffFile(diff()); }},
    };
    const QString stage = DiffBaseFile::stageFolder(diff());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home()).removeRecursively();
        QDir().mkpath(diff());
        QDir().mkpath(path("elsewhere"));
        for (const QString &file : {stage, path("elsewhere/precious")}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        EXPECT_NO_THROW(c.run());
        EXPECT_FALSE(QFileInfo::exists(stage));

        ASSERT_TRUE(QFile::link(path("elsewhere"), stage));
        EXPECT_NO_THROW(c.run());
        EXPECT_FALSE(QFileInfo(stage).isSymLink());
        EXPECT_EQ(bytesAt(path("elsewhere/precious")), QByteArray("keep"));
    }

    // With copies to move, a file in the stage folder's place is the failure it always was.
    QFile::remove(stage);
    QFile f(stage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(DiffBaseFile::commitStagedDiffFile(diff(), {DiffBaseFile::stagePath(diff(), cid, 1)}),
        DocSyncException);
}

// A plain file or a link where a document's folder `<diff>/<cid>` belongs: the next copy of the
// document puts its folder in its place instead of failing for good (a linked file is left as it is), and
// removing the document's copies takes the file or the link itself.
TEST_F(DiffBaseFileTest, AStrayFileInADocumentFolderPlaceGivesWayToTheFolder)
{
    struct Case
    {
        const char *name;
        // Masks staged for the document in one package, and documents beside it (the moves of
        // many copies run on several threads).
        QList<std::int64_t> masks;
        int others;
        // What stands in the folder's place: a file, a link to a file, a link to nothing.
        enum { file, linkToFile, linkToNothing } stray;
    };
    const Case cases[] = {
        {"one copy", {2}, 0, Case::file},
        {"two copies of the document", {2, 16}, 0, Case::file},
        {"among many documents", {2, 16}, 600, Case::file},
        {"a link to a file", {2, 16}, 0, Case::linkToFile},
        {"a link to nothing", {2, 16}, 0, Case::linkToNothing},
    };
    const QString folder = DocumentPath::join({diff(), cid});
    const auto other = [](int i) { return QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home()).removeRecursively();
        QDir().mkpath(diff());
        const QString strayFile = c.stray == Case::file ? folder : path("stray");
        if (c.stray != Case::linkToNothing) {
            QFile f(strayFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("stray");
            f.close();
        }
        if (c.stray != Case::file) {
            ASSERT_TRUE(QFile::link(path("stray"), folder));
        }
        QStringList staged;
        for (int i = 0; i < c.others; ++i)
            staged << DiffBaseFile::stage(diff(), other(i), 2, "other");
        for (const std::int64_t mask : c.masks)
            staged << DiffBaseFile::stage(diff(), cid, mask, "copy " + QByteArray::number(mask));
        EXPECT_NO_THROW(DiffBaseFile::commitStagedDiffFile(diff(), staged));
        for (const std::int64_t mask : c.masks)
            EXPECT_EQ(DiffBaseFile::readBase(diff(), cid, mask), "copy " + QByteArray::number(mask));
        for (int i = 0; i < c.others; ++i)
            ASSERT_EQ(DiffBaseFile::readBase(diff(), other(i), 2), QByteArray("other")) << i;
        EXPECT_FALSE(QFileInfo::exists(DiffBaseFile::stageFolder(diff())));
        EXPECT_TRUE(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
        if (c.stray == Case::linkToFile) {
            EXPECT_EQ(bytesAt(strayFile), QByteArray("stray"));
        }
    }

    QDir(home()).removeRecursively();
    QDir().mkpath(diff());
    QDir().mkpath(path("elsewhere"));
    QFile precious(path("elsewhere/precious"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep");
    precious.close();
    QFile f(folder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    DiffBaseFile::removeBase(diff(), cid);
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(QFile::link(path("elsewhere"), folder));
    DiffBaseFile::removeBase(diff(), cid);
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(bytesAt(path("elsewhere/precious")), QByteArray("keep"));
}

// A link put in the stage folder's place while copies wait to move is refused, not followed: the
// copies it leads to stay where they are, and the commit fails.
TEST_F(DiffBaseFileTest, ACommitRefusesALinkInTheStageFolderPlace)
{
    QDir().mkpath(diff());
    const QString listed = DiffBaseFile::stage(diff(), cid, 2, "staged");
    const QString stage = DiffBaseFile::stageFolder(diff());
    ASSERT_TRUE(QDir().rename(stage, path("elsewhere")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), stage));
    EXPECT_THROW(DiffBaseFile::commitStagedDiffFile(diff(), {listed}), DocSyncException);
    EXPECT_EQ(DiffBaseFile::readBase(diff(), cid, 2), std::nullopt);
    EXPECT_EQ(filesBelow(path("elsewhere")), (QStringList {cid + ".2"}));
}

// Both ways of reading a base copy, by path and through the diff folder held open, answer alike.
TEST_F(DiffBaseFileTest, ABaseCopyReadsTheSameByPathAndByHeldFolder)
{
    struct Case
    {
        const char *name;
        // Lays out the diff folder.
        std::function<void()> lay;
        std::optional<QByteArray> base;
        bool fails = false;
    };
    const auto fileAt = [&](const QString &name, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString copy = "document/7/diff/" + cid + "/2";
    const Case cases[] = {
        {"no diff folder", [] {}, std::nullopt},
        {"no document folder", [&] { QDir().mkpath(diff()); }, std::nullopt},
        {"a plain file in the document folder's place", [&] { fileAt("document/7/diff/" + cid, "x"); },
            std::nullopt},
        {"no copy in the document folder", [&] { QDir().mkpath(diff() + "/" + cid); }, std::nullopt},
        {"a copy", [&] { fileAt(copy, "base"); }, QByteArray("base")},
        {"an empty copy", [&] { fileAt(copy, {}); }, QByteArray()},
        {"a folder in the copy's place", [&] { QDir().mkpath(path(copy)); }, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        c.lay();
        const FolderHandle held(diff());
        if (c.fails) {
            EXPECT_THROW(DiffBaseFile::readBase(diff(), cid, 2), DocSyncException);
            EXPECT_THROW(DiffBaseFile::readBase(held, cid, 2), DocSyncException);
            continue;
        }
        EXPECT_EQ(DiffBaseFile::readBase(diff(), cid, 2), c.base);
        EXPECT_EQ(DiffBaseFile::readBase(held, cid, 2), c.base);
    }
}

TEST_F(DiffBaseFileTest, HostileCidsNeverBecomePaths)
{
    for (const QString &bad : {QStringLiteral("../../../../../../../../../../.."), QStringLiteral(""),
             QStringLiteral("abcdefghijklmnopqrstuvwxyz01234/"),
             QStringLiteral("abcdefghijklmnopqrstuvwxyz01234.")}) {
        EXPECT_THROW(DiffBaseFile::removeBase(diff(), bad), DocSyncException) << bad.toStdString();
        EXPECT_THROW(DiffBaseFile::stage(diff(), bad, 1, "x"), DocSyncException) << bad.toStdString();
        EXPECT_THROW(DiffBaseFile::readBase(diff(), bad, 1), DocSyncException) << bad.toStdString();
    }
    EXPECT_TRUE(filesBelow(home()).isEmpty());
}

TEST(DocumentPathTest, ChecksCidsAndNames)
{
    EXPECT_TRUE(DocumentPath::isCid(cid));
    EXPECT_TRUE(DocumentPath::isCid(QStringLiteral("________________________________")));
    EXPECT_FALSE(DocumentPath::isCid(cid.left(31)));
    EXPECT_FALSE(DocumentPath::isCid(cid + "a"));
    EXPECT_FALSE(DocumentPath::isCid(QStringLiteral("abcdefghijklmnopqrstuvwxyz01234中")));

    for (const char *good : {"cover.png", "第一章.txt", "..a", "a..b"}) {
        EXPECT_TRUE(DocumentPath::isPlainName(QString::fromUtf8(good))) << good;
    }
    for (const QString &bad :
        {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("a\\b"),
            QStringLiteral("/abs"), QString(QStringLiteral("nul%1x")).arg(QChar(0))}) {
        EXPECT_FALSE(DocumentPath::isPlainName(bad)) << bad.toStdString();
    }
    EXPECT_EQ(DocumentPath::fileName(u"C:\\dir/sub\\cover.png"), QStringLiteral("cover.png"));
    EXPECT_EQ(DocumentPath::fileName(u"a/b/"), QString());
    EXPECT_EQ(DocumentPath::fileName(u"plain"), QStringLiteral("plain"));
}

} // namespace
