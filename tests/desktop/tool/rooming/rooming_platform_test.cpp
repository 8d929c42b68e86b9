/*
 * Tests the parts that tie the locked writing mode to the desktop: the autostart entry, the
 * arguments for power actions, the screen saver request over D-Bus and the window lock. They stay
 * away from the user's session: the config folder is moved, the power tests only ask for argument
 * lists, and the bus address leads nowhere. Asynchronous calls are run to their end with waitFor,
 * or watched through a signal, before the result is checked.
 */
#include "desktop/tool/rooming/qt_window_lock.h"
#include "desktop/tool/rooming/screen_saver_inhibitor.h"
#include "desktop/tool/rooming/systemctl_power_actions.h"
#include "desktop/tool/rooming/xdg_autostart.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "testkit/without_root.h"
#include "util/app_exception.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The autostart folder is the test main's config folder inside the build tree, never the user's.
class XdgAutostartTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Each test its own config folder: the tests of this binary run side by side.
        _hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // qgetenv gives an empty array both for an unset and for an empty variable, so the flag
        // beside it is needed to restore the right one.
        _config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Checked before the first remove, so that SetUp deletes nothing unless the path lookup
        // really follows the moved folder.
        ASSERT_TRUE(config.startsWith(home()));
        ASSERT_FALSE(config.startsWith(QDir::homePath() + QStringLiteral("/.config")));
        QFile::remove(autostart.filePath());
    }
    void TearDown() override
    {
        // Rights come back first: one test takes the write right from the folder, and a file
        // cannot be removed from such a folder. The variable is restored last, because the entry's
        // path is looked up through it.
        QFile(autostart.filePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile(QFileInfo(autostart.filePath()).absolutePath())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(autostart.filePath());
        if (_hadConfig)
            qputenv("XDG_CONFIG_HOME", _config);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Built before SetUp runs, but its path is first asked for after the folder has moved. The
    // space and the quotes in the program path are there to test the escaping.
    XdgAutostart autostart {
        QStringLiteral("墨岚创作 - 小黑屋"), QStringLiteral("/opt/墨岚 \"创作\"/corvane_app")};

private:
    bool _hadConfig = false;
    QByteArray _config;
};

TEST_F(XdgAutostartTest, EnablesWithAQuotedExecAndDisablesAgain)
{
    EXPECT_FALSE(waitFor(autostart.isEnabled()));
    waitFor(autostart.enable());
    QFile file(autostart.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Name=墨岚创作 - 小黑屋\n")));
    // Two layers of escaping meet here. Quoting the argument puts a backslash before each inner
    // quote, and the desktop file's string rules then double that backslash, so one quote in the
    // path stands in the file as two backslashes and a quote.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/墨岚 \\\\\"创作\\\\\"/corvane_app\"\n")))
        << text.toStdString();
    EXPECT_TRUE(waitFor(autostart.isEnabled()));

    waitFor(autostart.disable());
    // Disabling removes the file; it does not leave an entry marked as off.
    EXPECT_FALSE(QFile::exists(autostart.filePath()));
    EXPECT_FALSE(waitFor(autostart.isEnabled()));
    waitFor(autostart.disable()); // nothing there: nothing to do
}

TEST_F(XdgAutostartTest, AnEntryOfAnotherProgramIsNotOurs)
{
    waitFor(autostart.enable());
    // Same display name, different program path: a matching name alone must not count as enabled.
    XdgAutostart moved(QStringLiteral("墨岚创作 - 小黑屋"), QStringLiteral("/usr/bin/corvane_app"));
    EXPECT_FALSE(waitFor(moved.isEnabled())) << "the entry starts another copy";
}

TEST_F(XdgAutostartTest, AFolderItMayNotWriteIsAccessDenied)
{
    const QString folder = QFileInfo(autostart.filePath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Without the write right no file can be created in the folder, though it can still be entered
    // and read.
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // Root ignores permission bits, so the test is skipped where they cannot be made to hold.
    WithoutRoot user;
    if (!user.holds())
        GTEST_SKIP() << "permissions do not hold";
    try {
        waitFor(autostart.enable());
        // Reached only when enable() did not throw; without it, a silent success would pass.
        FAIL() << "written into a read-only folder";
    } catch (const AppException &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("拒绝访问"))) << error.message().toStdString();
    }
}

struct PowerCase
{
    const char *name;
    int action;
    QStringList arguments;
};

class PowerArgumentsTest : public ::testing::TestWithParam<PowerCase>
{
};

TEST_P(PowerArgumentsTest, AreAFixedList)
{
    // Only the list is compared; no command is started.
    EXPECT_EQ(SystemctlPowerActions::arguments(GetParam().action), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Actions, PowerArgumentsTest,
    ::testing::Values(PowerCase {"ShutDown", 0, {QStringLiteral("poweroff")}},
        PowerCase {"Restart", 1, {QStringLiteral("reboot")}},
        PowerCase {"Hibernate", 2, {QStringLiteral("hibernate")}}),
    testkit::CaseName());

TEST(PowerArguments, AnotherNumberIsRefused)
{
    // The neighbours on both sides of the accepted numbers 0 to 2.
    for (const int action : {-1, 3}) {
        try {
            SystemctlPowerActions::arguments(action);
            FAIL() << action;
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("未知类型:") + QString::number(action));
        }
    }
}

TEST(ScreenSaver, WithoutTheServiceTheScreenMaySleepQuietly)
{
    // Nothing listens at this address, so the connection is never established, whatever bus the
    // machine has.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/corvane-test-bus"), QStringLiteral("corvane-test-nowhere"));
    ScreenSaverInhibitor inhibitor(nowhere);
    // The spy is in place before the request, so even a signal sent at once is counted.
    QSignalSpy settled(&inhibitor, &ScreenSaverInhibitor::settled);
    inhibitor.setKeepOn(true);
    ASSERT_TRUE(waitUntil([&] { return !settled.isEmpty(); }));
    EXPECT_FALSE(inhibitor.inhibited());
    // Letting go of a request that was never granted must change nothing.
    inhibitor.setKeepOn(false);
    EXPECT_FALSE(inhibitor.inhibited());
    // Qt keeps connections by name for the whole process, so this one has to be dropped by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("corvane-test-nowhere"));
}

TEST(WindowLockOffscreen, LocksTheWindowAndGivesItBack)
{
    for (const bool wasFull : {false, true}) {
        SCOPED_TRACE(wasFull ? "full screen before" : "normal before");
        QWidget window;
        // Both buttons are asked for explicitly, or their absence after lock() would prove
        // nothing.
        window.setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        if (wasFull)
            window.showFullScreen();
        else
            window.show();
        QtWindowLock lock([&window] { return &window; });
        waitFor(lock.lock());
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(window.isFullScreen());
        // Qt hides a widget when its window flags change, so lock() has to show it again; unlock()
        // is checked for the same below.
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(lock.wasFullScreen(), wasFull);

        waitFor(lock.unlock());
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // Unlocking goes back to the state before the lock: full screen in the second round,
        // normal in the first.
        EXPECT_EQ(window.isFullScreen(), wasFull);
        EXPECT_TRUE(window.isVisible());
    }
}

} // namespace
