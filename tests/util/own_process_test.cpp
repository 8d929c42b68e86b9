#include "testkit/own_process.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Set by the statement run in its own process; this process never sees it change.
int ownProcessMark = 0;

// The start of this run's temporary folders' names. The process of its own names them after the
// process that started it, so that runs of this test side by side never count each other's folders.
QString ownPrefix()
{
    const bool ownProcess = !GTEST_FLAG_GET(internal_run_death_test).empty();
    return QStringLiteral("own-process-test-%1-").arg(ownProcess ? getppid() : getpid());
}

// The temporary folders named as this run names its own.
QStringList ownProcessFolders()
{
    return QDir(QDir::tempPath())
        .entryList({ownPrefix() + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The statement runs in a process of its own under the threadsafe style, and the test around it keeps
// the style it had before and none of what the statement set. The process, which runs the test afresh
// up to the statement and ends without destructors, leaves no temporary folder of its own behind.
TEST(OwnProcess, LeavesTheTestAroundItAsItWas)
{
    struct Case
    {
        const char *name;
        const char *earlierStyle;
    };
    const Case cases[] {
        {"after the fast style", "fast"},
        {"after the threadsafe style", "threadsafe"},
    };
    const std::string restored = GTEST_FLAG_GET(death_test_style);
    const QStringList before = ownProcessFolders();
    const QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + ownPrefix() + QStringLiteral("XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GTEST_FLAG_SET(death_test_style, c.earlierStyle);
        EXPECT_IN_OWN_PROCESS(
            {
                EXPECT_EQ(GTEST_FLAG_GET(death_test_style), "threadsafe");
                ownProcessMark = 1;
            },
            folder.path().toStdString());
        EXPECT_EQ(GTEST_FLAG_GET(death_test_style), c.earlierStyle);
        EXPECT_EQ(ownProcessMark, 0);
    }
    GTEST_FLAG_SET(death_test_style, restored);
    QStringList after = ownProcessFolders();
    after.removeOne(QDir(folder.path()).dirName());
    EXPECT_EQ(after, before) << "a process of its own left its temporary folder";
}
