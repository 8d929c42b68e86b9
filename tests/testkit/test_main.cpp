#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <ctime>

#include <gtest/gtest.h>

// Every test binary runs inside a QApplication on the offscreen platform, so coroutines, timers and
// widgets all have their event loop. Tests run in one time zone unless TZ says otherwise, and the XDG
// data, config and cache folders point into the build tree, so no test touches the user's own files.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    // Beside the test binary (not a path compiled in, which would keep fresh clones from sharing
    // the compiler cache).
    const QDir home(
        QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir().filePath(QStringLiteral("test_home")));
    for (const auto &[name, folder] : {std::pair {"XDG_DATA_HOME", "data"},
             std::pair {"XDG_CONFIG_HOME", "config"}, std::pair {"XDG_CACHE_HOME", "cache"}}) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects a finished coroutine left to deleteLater (its watchers) go before the leak check at exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
