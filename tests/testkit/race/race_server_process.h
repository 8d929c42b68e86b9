#pragma once

#include "testkit/race/race_server.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The race server started as a program of its own (corvane_race_server) on the given broker, driven
// through its input: the entry answers and the counts of received messages, as RaceServer gives them.
class RaceServerProcess
{
public:
    RaceServerProcess(
        int port, const QString &password, qint64 roomNo, qint64 owner, qint64 play = 1, qint64 target = 500)
        : _roomNo(roomNo)
        , _play(play)
        , _target(target)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_RACE_SERVER_PASSWORD"), password);
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(CORVANE_RACE_SERVER),
            {QString::number(port), QString::number(roomNo), QString::number(owner), QString::number(play),
                QString::number(target)});
    }

    ~RaceServerProcess()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished())
            _process.kill();
    }

    // Waits for the program to listen on the room's topics.
    bool waitForReady() { return readLine() == QLatin1String("ready"); }

    SpellingInRoomDto enter(qint64 uid, const QString &deviceId)
    {
        const QStringList answer = ask(QStringLiteral("enter %1 %2").arg(uid).arg(deviceId));
        EXPECT_EQ(answer.value(0), QStringLiteral("entered"));
        return RaceServer::entryRecord(_roomNo, _play, _target, answer.value(1).toLongLong(),
            answer.value(2) == QLatin1String("1"), deviceId);
    }

    size_t count(quint32 id)
    {
        return size_t(ask(QStringLiteral("count %1").arg(id)).value(1).toULongLong());
    }

private:
    QStringList ask(const QString &command)
    {
        _process.write((command + QLatin1Char('\n')).toUtf8());
        return readLine().split(QLatin1Char(' '));
    }

    // The program's next line; empty once it has ended.
    QString readLine()
    {
        while (!_process.canReadLine()) {
            if (_process.state() == QProcess::NotRunning || !_process.waitForReadyRead(-1))
                return QString();
        }
        return QString::fromUtf8(_process.readLine()).trimmed();
    }

    qint64 _roomNo;
    qint64 _play;
    qint64 _target;
    QProcess _process;
};
