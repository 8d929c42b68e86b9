#include "testkit/temp_home.h"
#include "util/own_files.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

void makeFile(const QString &path, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void makeFolder(const QString &path, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The process's umask for the length of a test, put back after it.
class UmaskGuard
{
public:
    UmaskGuard()
        : _before(::umask(022))
    { }
    ~UmaskGuard() { ::umask(_before); }
    UmaskGuard(const UmaskGuard &) = delete;
    UmaskGuard &operator=(const UmaskGuard &) = delete;

private:
    mode_t _before;
};

} // namespace

class OwnFilesTest : public TempHomeTest
{
};

// What an older version left open to others becomes the author's alone, at every depth; what lies
// outside (a link's target, a folder beside) is not touched, and a link is not followed.
TEST_F(OwnFilesTest, AnOldTreeIsClosedToOthers)
{
    const QString data = path("data");
    const QString outside = path("outside");
    struct Entry
    {
        const char *name; // below `data`, or "@" for `outside`
        bool folder;
        mode_t before;
        mode_t after;
    } entries[] = {
        {"", true, 0755, 0700},
        {"settings.json", false, 0644, 0600},
        {"db", true, 0755, 0700},
        {"db/writer_database_0.db", false, 0644, 0600},
        {"db/writer_database_0.db-wal", false, 0664, 0600},
        {"log", true, 0775, 0700},
        {"log/zerapond_2024-01-01.txt", false, 0640, 0600},
        {"document", true, 0755, 0700},
        {"document/5", true, 0711, 0700},
        {"document/5/attr", true, 0750, 0700},
        {"document/5/attr/deep", true, 0755, 0700},
        {"document/5/attr/deep/1.attr", false, 0444, 0600},
        {"account.key", false, 0600, 0600},
        {"@", true, 0755, 0755},
        {"@/target.txt", false, 0644, 0644},
    };
    const auto where = [&](const Entry &e) {
        const QString name = QString::fromUtf8(e.name);
        if (name.startsWith(QLatin1Char('@')))
            return outside + name.mid(1);
        return name.isEmpty() ? data : data + QLatin1Char('/') + name;
    };
    for (const Entry &e : entries) {
        if (e.folder)
            makeFolder(where(e), e.before);
    }
    for (const Entry &e : entries) {
        if (!e.folder)
            makeFile(where(e), e.before);
    }
    // Links into the world outside: to a file and to a folder.
    ASSERT_TRUE(QFile::link(outside + "/target.txt", data + "/log/linked.txt"));
    ASSERT_TRUE(QFile::link(outside, data + "/linked-folder"));

    const OwnFiles::Mended mended = OwnFiles::mendTree(data);
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(modeOf(where(e)), e.after);
    }
    EXPECT_EQ(mended.changed, 12);
    EXPECT_EQ(mended.failed, 0);
    EXPECT_EQ(OwnFiles::mendTree(data).changed, 0) << "a second pass finds nothing to do";
    EXPECT_EQ(OwnFiles::mendTree(path("missing")).changed, 0);
}

// Files the process makes are the author's alone once it is restricted; a program it starts, and a
// launch run as the user, get the user's own umask back.
TEST_F(OwnFilesTest, TheProcessMakesItsFilesForTheAuthorAloneAndItsChildrenAsUsual)
{
    const UmaskGuard guard;
    OwnFiles::restrictProcess();
    EXPECT_EQ(OwnFiles::userUmask(), mode_t(022));
    makeFolder(path("made"), 0700);
    QFile file(path("made/own.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(modeOf(path("made/own.txt")), mode_t(0600));
    ASSERT_TRUE(QDir().mkpath(path("made/folder")));
    EXPECT_EQ(modeOf(path("made/folder")), mode_t(0700));

    OwnFiles::launchAsUser([this] {
        QFile launched(path("made/launched.txt"));
        return launched.open(QIODevice::WriteOnly);
    });
    EXPECT_EQ(modeOf(path("made/launched.txt")), mode_t(0644));
    QFile after(path("made/after.txt"));
    ASSERT_TRUE(after.open(QIODevice::WriteOnly));
    after.close();
    EXPECT_EQ(modeOf(path("made/after.txt")), mode_t(0600)) << "restricted again";

    QProcess shell;
    shell.setChildProcessModifier(&OwnFiles::restoreUserUmask);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("umask")});
    ASSERT_TRUE(shell.waitForFinished(-1));
    EXPECT_EQ(QString::fromLatin1(shell.readAllStandardOutput()).trimmed(), QStringLiteral("0022"));

    EXPECT_EQ(OwnFiles::userFilePermissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}
