#include "util/global_slate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// After each test (its fixture gone), every process-wide global goes back to how a fresh process has
// it, so tests run whole and shuffled as they do one per process.
class SlateReset : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // What the test left to deleteLater goes first: it may still use a global.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GlobalSlate::reset();
    }
};

// A shuffled run that failed ends with the line that repeats its order (the seed also heads the
// output, which a long log may have cut). The seed is the one the failing round drew or was given:
// by the program's end the framework has moved on to the next round's seed. A run that was one
// shard of the binary, or a filtered one, repeats with its shard and its filter.
class SeedOnFailure : public ::testing::EmptyTestEventListener
{
public:
    explicit SeedOnFailure(QString program)
        : _program(std::move(program))
    { }

private:
    void OnTestIterationStart(const ::testing::UnitTest &unit, int) override { _seed = unit.random_seed(); }

    void OnTestIterationEnd(const ::testing::UnitTest &unit, int) override
    {
        if (!unit.Passed() && !_failedSeed)
            _failedSeed = _seed;
    }

    void OnTestProgramEnd(const ::testing::UnitTest &unit) override
    {
        if (unit.Passed() || !GTEST_FLAG_GET(shuffle) || !_failedSeed)
            return;
        QString line = QStringLiteral("Repeat this order: ");
        for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) {
            if (qEnvironmentVariableIsSet(name))
                line += QStringLiteral("%1=%2 ").arg(QLatin1String(name), qEnvironmentVariable(name));
        }
        line += _program + QStringLiteral(" --gtest_shuffle --gtest_random_seed=%1").arg(*_failedSeed);
        const std::string filter = GTEST_FLAG_GET(filter);
        if (filter != "*")
            line += QStringLiteral(" '--gtest_filter=%1'").arg(QString::fromStdString(filter));
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    QString _program;
    int _seed = 0;
    std::optional<int> _failedSeed;
};

} // namespace

// Every test binary runs inside a QApplication on the offscreen platform, so coroutines, timers and
// widgets all have their event loop. Tests run in one time zone unless TZ says otherwise, and the XDG
// data, config and cache folders and the temporary folder point into the build tree, so no test
// touches the user's own files or the machine's temporary folder.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    // Beside the test binary (not a path compiled in, which would keep fresh clones from sharing
    // the compiler cache).
    const QDir home(
        QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir().filePath(QStringLiteral("test_home")));
    for (const auto &[name, folder] :
        {std::pair {"XDG_DATA_HOME", "data"}, std::pair {"XDG_CONFIG_HOME", "config"},
            std::pair {"XDG_CACHE_HOME", "cache"}, std::pair {"TMPDIR", "tmp"}}) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
    // The offscreen screen is 800 x 800 unless told otherwise; windows are tested on a desktop-sized one.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    if (platform == QLatin1String("offscreen")) {
        const QString config = home.filePath(QStringLiteral("offscreen.json"));
        const QByteArray screens
            = R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        // Test binaries run side by side and read this file as they start: it is written only when it
        // differs, and then replaced whole.
        QFile present(config);
        if (!present.open(QIODevice::ReadOnly) || present.readAll() != screens) {
            QSaveFile file(config);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(screens);
                file.commit();
            }
        }
        qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + config).toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SlateReset);
    listeners.Append(new SeedOnFailure(QString::fromLocal8Bit(argv[0])));
    const int result = RUN_ALL_TESTS();
    // Objects a finished coroutine left to deleteLater (its watchers) go before the leak check at exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
