#pragma once

#include "module/editor/editor_clock.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimeZone>

#include <functional>

// Runs the event loop until the condition holds (at most 10 seconds); answers the condition.
// A clock that stands still until the test moves it.
class TestClock : public EditorClock
{
public:
    qint64 ms = 0;

    qint64 nowMs() const override { return ms; }
    QDateTime localNow() const override { return QDateTime::fromMSecsSinceEpoch(ms); }

    void setLocal(const QDate &date, const QTime &time) { ms = QDateTime(date, time).toMSecsSinceEpoch(); }
    void advanceSeconds(qint64 seconds) { ms += seconds * 1000; }
};

// Each test gets its own settings store and data, cache and documents folders in a temporary folder.
class WriteFixture : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        QDir().mkpath(path(QStringLiteral("data")));
        QDir().mkpath(path(QStringLiteral("documents")));
        storage().setFolders(
            path(QStringLiteral("data")), path(QStringLiteral("cache")), path(QStringLiteral("documents")));
        waitFor(kv().preInit(path(QStringLiteral("data"))));
    }
    void TearDown() override { waitFor(kv().waitForWrites()); }

    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};
