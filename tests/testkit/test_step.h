#pragma once

#include "testkit/wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <utility>

// One test of this test binary run as a process of its own: a step of the calling test, such as a
// program start that is killed, then the next start. The step works in the folder `home` (its fixture's
// home, TempHomeTest) and leaves what it wrote there for the next one. Steps are DISABLED_ tests, so
// that they run only when a test asks for them. A step tells the test where it is with lines on its
// output.
class TestStep
{
public:
    TestStep(
        const QString &test, const QString &home, const QList<std::pair<QString, QString>> &environment = {})
    {
        QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
        values.insert(QStringLiteral("CORVANE_TEST_STEP_HOME"), home);
        for (const auto &[name, value] : environment)
            values.insert(name, value);
        _process.setProcessEnvironment(values);
        _process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(
            &_process, &QProcess::readyRead, &_process, [this] { _output += _process.readAll(); });
        _process.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    }

    ~TestStep()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    TestStep(const TestStep &) = delete;
    TestStep &operator=(const TestStep &) = delete;

    // The rest of the first output line that begins with `prefix`; empty when the step ended without.
    QString waitForLine(const QString &prefix)
    {
        const QByteArray wanted = prefix.toUtf8();
        QString found;
        const auto seen = [&] {
            for (const QByteArray &line : _output.split('\n')) {
                if (line.startsWith(wanted) && _output.contains(line + '\n')) {
                    found = QString::fromUtf8(line.mid(wanted.size())).trimmed();
                    return true;
                }
            }
            return _process.state() == QProcess::NotRunning;
        };
        // However long a busy machine takes; the bound only ends a step that hangs.
        waitUntil(seen, 600000);
        return found;
    }

    // Ends the step as `kill -9` does: SIGKILL, nothing of it runs after. Answers whether it died of
    // the signal (and not of its own accord before).
    bool killHard()
    {
        if (_process.state() == QProcess::NotRunning)
            return false;
        _process.kill();
        waitUntil([this] { return _process.state() == QProcess::NotRunning; }, 600000);
        return _process.exitStatus() == QProcess::CrashExit;
    }

    // Waits for the step's end; its exit code, or -1 when it did not end by itself.
    int finish()
    {
        waitUntil([this] { return _process.state() == QProcess::NotRunning; }, 600000);
        _output += _process.readAll();
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    }

    QString output() const { return QString::fromUtf8(_output); }

private:
    QProcess _process;
    QByteArray _output;
};
