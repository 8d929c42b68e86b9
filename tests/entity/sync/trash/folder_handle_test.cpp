#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/folder_handle.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>

#include <gtest/gtest.h>

namespace {

QByteArray heldBytesAt(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entriesBelow(const QString &dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(dir).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

class FolderHandleTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Beside the held folder, and a level above it: what an escaping name would reach.
        QDir().mkpath(path("held/sub"));
        for (const char *name : {"held/inside", "precious", "held/sub/deeper"}) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
    }
};

// Every call refuses a name that could leave the folder before the file system sees it, the way a
// cid or file name of a hostile package would arrive.
TEST_F(FolderHandleTest, NamesThatCouldLeaveTheFolderAreRefusedByEveryCall)
{
    const FolderHandle held(path("held"));
    ASSERT_TRUE(held.isOpen());
    const QString absolute = path("precious");
    struct Call
    {
        const char *name;
        std::function<void(QStringView)> run;
    };
    const Call calls[] = {
        {"write", [&](QStringView name) { (void)held.write(name, "lost"); }},
        {"read",
            [&](QStringView name) {
                std::error_code error;
                (void)held.read(name, error);
            }},
        {"size", [&](QStringView name) { (void)held.size(name); }},
        {"remove", [&](QStringView name) { (void)held.remove(name); }},
        {"make a folder", [&](QStringView name) { (void)held.makeFolder(name); }},
        {"move from", [&](QStringView name) { (void)held.move(name, held, u"moved"); }},
        {"move to", [&](QStringView name) { (void)held.move(u"inside", held, name); }},
    };
    const QString names[] = {QStringLiteral(".."), QStringLiteral("../precious"),
        QStringLiteral("sub/../../precious"), absolute, QString(), QStringLiteral("."),
        QStringLiteral("sub//deeper"), QStringLiteral("sub/"), QStringLiteral("..\\precious"),
        QStringLiteral("sub/./deeper"), QStringLiteral("nul%1/../../precious").arg(QChar(0))};
    for (const Call &call : calls) {
        for (const QString &name : names) {
            EXPECT_THROW(call.run(name), DocSyncException) << call.name << " " << name.toStdString();
        }
    }
    EXPECT_EQ(entriesBelow(home()),
        (QStringList {"held", "held/inside", "held/sub", "held/sub/deeper", "precious"}));
    for (const char *name : {"held/inside", "precious", "held/sub/deeper"})
        EXPECT_EQ(heldBytesAt(path(name)), QByteArray("keep")) << name;
}

TEST_F(FolderHandleTest, FilesAreWrittenReadMovedAndRemovedByTheirNames)
{
    const FolderHandle held(path("held"));
    const FolderHandle other(path("other"), true);
    ASSERT_TRUE(held.isOpen());
    ASSERT_TRUE(other.isOpen());

    // A shorter write replaces a longer file whole.
    EXPECT_FALSE(held.write(u"sub/deeper", "new"));
    EXPECT_EQ(heldBytesAt(path("held/sub/deeper")), QByteArray("new"));
    std::error_code error;
    EXPECT_EQ(held.read(u"sub/deeper", error), QByteArray("new"));
    EXPECT_FALSE(error);
    EXPECT_EQ(held.size(u"inside"), 4);

    // What is missing is nothing, not a failure.
    EXPECT_EQ(held.read(u"missing", error), std::nullopt);
    EXPECT_FALSE(error);
    EXPECT_EQ(held.size(u"missing"), 0);
    EXPECT_FALSE(held.remove(u"missing"));

    // A file read as a folder's content is a failure, not a missing file.
    EXPECT_EQ(held.read(u"inside/x", error), std::nullopt);
    EXPECT_TRUE(error);

    EXPECT_FALSE(other.makeFolder(u"doc"));
    EXPECT_FALSE(other.makeFolder(u"doc"));
    EXPECT_FALSE(held.move(u"inside", other, u"doc/taken"));
    EXPECT_EQ(held.move(u"inside", other, u"doc/again"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(held.move(u"sub/deeper", other, u"nofolder/x"), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(other.remove(u"doc/taken"));
    EXPECT_FALSE(held.remove(u"sub/deeper"));
    EXPECT_EQ(entriesBelow(home()), (QStringList {"held", "held/sub", "other", "other/doc", "precious"}));
}

// Reading a copy writes nothing: an access time older than the file's last change would otherwise
// be moved to the read.
TEST_F(FolderHandleTest, AReadLeavesTheAccessTimeAsItWas)
{
    const FolderHandle held(path("held"));
    ASSERT_TRUE(held.isOpen());
    const QByteArray native = QFile::encodeName(path("held/inside"));
    struct statvfs mount
    {
    };
    ASSERT_EQ(::statvfs(native.constData(), &mount), 0);
    if (mount.f_flag & ST_NOATIME)
        GTEST_SKIP() << "mounted without access times: a read could not move one";
    struct stat before
    {
    };
    ASSERT_EQ(::stat(native.constData(), &before), 0);
    const timespec times[2] = {{before.st_mtim.tv_sec - 3600, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    std::error_code error;
    EXPECT_EQ(held.read(u"inside", error), QByteArray("keep"));
    EXPECT_FALSE(error);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(native.constData(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_mtim.tv_sec - 3600);
}

TEST_F(FolderHandleTest, AMissingFolderIsMadeOnlyWhenAskedFor)
{
    const FolderHandle missing(path("a/b"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(missing.write(u"x", "lost"));
    EXPECT_FALSE(QDir(path("a")).exists());

    const FolderHandle made(path("a/b"), true);
    ASSERT_TRUE(made.isOpen());
    EXPECT_FALSE(made.write(u"x", "kept"));
    EXPECT_EQ(heldBytesAt(path("a/b/x")), QByteArray("kept"));

    // A file where the folder should be cannot be held.
    const FolderHandle notAFolder(path("precious"), true);
    EXPECT_FALSE(notAFolder.isOpen());
    EXPECT_EQ(heldBytesAt(path("precious")), QByteArray("keep"));
}

// A file whose length is not what it holds from the first byte to the last: the system's own files
// that say one length and hold another stand for a file cut short, or grown, between the look at its
// length and its reading. Its bytes are no text to patch against.
struct ChangingFileCase
{
    const char *name;
    // What the link in the held folder points to.
    const char *target;
};

void PrintTo(const ChangingFileCase &changing, std::ostream *out)
{
    *out << changing.name;
}

class ChangingFileTest
    : public FolderHandleTest
    , public testing::WithParamInterface<ChangingFileCase>
{
};

TEST_P(ChangingFileTest, AFileThatDoesNotHoldItsLengthReadsAsAFailure)
{
    const QString target = QString::fromLatin1(GetParam().target);
    if (!QFileInfo(target).isReadable())
        GTEST_SKIP() << "no " << GetParam().target << " on this system";
    const QString document = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    QDir().mkpath(path("held/") + document);
    ASSERT_TRUE(QFile::link(target, path("held/") + document + QStringLiteral("/2")));

    const FolderHandle held(path("held"));
    const QString name = document + QStringLiteral("/2");
    // Told the length the file showed a moment before, the reading is no less careful.
    const qint64 shown = held.size(name);
    for (const qint64 expected : {qint64(-1), shown}) {
        SCOPED_TRACE(expected < 0 ? "length unknown" : "length told");
        std::error_code error;
        EXPECT_EQ(held.read(name, error, expected), std::nullopt);
        EXPECT_EQ(error.message(), "the file changed while it was read");
        try {
            (void)DiffBaseFile::readBase(held, document, 2, expected);
            ADD_FAILURE() << "no failure";
        } catch (const DocSyncException &failure) {
            EXPECT_TRUE(failure.message().startsWith(QStringLiteral("无法读取差量副本 ")))
                << failure.message().toStdString();
        }
    }
}

// The length told may be out of date (the file was replaced since it was looked at): the file is
// still read whole, neither cut at that length nor failed.
TEST_F(FolderHandleTest, AFileReadsWholeWhateverLengthItWasThoughtToHave)
{
    const FolderHandle held(path("held"));
    ASSERT_TRUE(held.isOpen());
    const QByteArray text = QStringLiteral("第一章\u3000正文𠀋").toUtf8().repeated(500);
    ASSERT_FALSE(held.write(u"text", text));
    const struct
    {
        const char *name;
        qint64 expected;
    } cases[] = {{"unknown", -1}, {"its own", text.size()}, {"nothing", 0},
        {"one byte less", text.size() - 1}, {"one byte more", text.size() + 1}, {"a tenth", text.size() / 10},
        {"ten times", text.size() * 10}};
    for (const auto &told : cases) {
        SCOPED_TRACE(told.name);
        std::error_code error;
        EXPECT_EQ(held.read(u"text", error, told.expected), text);
        EXPECT_FALSE(error);
    }
    std::error_code error;
    EXPECT_EQ(held.read(u"missing", error, 10), std::nullopt);
    EXPECT_FALSE(error);
}

INSTANTIATE_TEST_SUITE_P(Files, ChangingFileTest,
    testing::Values(ChangingFileCase {"holds less than its length", "/sys/devices/system/cpu/online"},
        ChangingFileCase {"holds more than its length", "/proc/version"}),
    testkit::CaseName());

TEST_F(FolderHandleTest, ALinkInTheFolderPlaceIsRefusedWhenAskedNeverFollowed)
{
    ASSERT_TRUE(QFile::link(path("held"), path("link")));
    const FolderHandle followed(path("link"));
    EXPECT_TRUE(followed.isOpen());

    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "create" : "open");
        const FolderHandle refused(path("link"), create, FolderHandle::Link::refuse);
        EXPECT_FALSE(refused.isOpen());
        EXPECT_TRUE(refused.error());
        EXPECT_TRUE(refused.write(u"x", "lost"));
    }
    EXPECT_EQ(entriesBelow(path("held")), (QStringList {"inside", "sub", "sub/deeper"}));
    // A real folder opens as before.
    EXPECT_TRUE(FolderHandle(path("held"), false, FolderHandle::Link::refuse).isOpen());
}

} // namespace
