/*
 * Runs a real mosquitto process for tests. The constructor writes a password file and a
 * configuration into a temporary folder and settles on a port; start() launches the broker from
 * them and returns once the port accepts a connection, and stop() or the destructor kills it.
 * Port, password and files are fixed at construction, so a stop followed by a start gives clients
 * the same address and logins. SharedBroker chooses between a broker named by the environment and
 * a TestBroker started at first use.
 */
#pragma once

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// A mosquitto broker (MQTT 5, password file) of the test's own on 127.0.0.1, which the test may stop
// and start again on the same port. Users 7001 to 7020 share `password()`.
class TestBroker
{
public:
    TestBroker()
    {
        _password = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate(), 0, 16);
        const QString passwdTool = QStringLiteral("/usr/bin/mosquitto_passwd");
        const QString passwd = _dir.filePath(QStringLiteral("passwd"));
        // Creates the file empty: without its create option, mosquitto_passwd only updates a file
        // that exists.
        QFile(passwd).open(QIODevice::WriteOnly);
        for (int uid = 7001; uid <= 7020; ++uid)
            QProcess::execute(passwdTool, {QStringLiteral("-b"), passwd, QString::number(uid), _password});
        // Port 0 lets the system pick a free port. The probe has to be closed again before the
        // broker can bind that port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        _port = probe.serverPort();
        probe.close();
        QFile config(_dir.filePath(QStringLiteral("mosquitto.conf")));
        config.open(QIODevice::WriteOnly);
        // With persistence off, a restarted broker has forgotten its retained messages and
        // sessions. The user line matters when the test runs as root, since mosquitto then drops
        // to the user named here.
        config.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\n"
                                    "persistence false\nuser %3\n")
                         .arg(_port)
                         .arg(passwd, qEnvironmentVariable("USER", QStringLiteral("root")))
                         .toUtf8());
    }

    ~TestBroker() { stop(); }

    static QString binary()
    {
        const QString configured = qEnvironmentVariable("CORVANE_TEST_MOSQUITTO");
        return configured.isEmpty() ? QStringLiteral("/usr/sbin/mosquitto") : configured;
    }

    void start()
    {
        _process.setProgram(binary());
        _process.setArguments({QStringLiteral("-c"), _dir.filePath(QStringLiteral("mosquitto.conf"))});
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start();
        // A failed assertion only returns from this method, so a caller that depends on the broker
        // has to check for a fatal failure itself.
        ASSERT_TRUE(_process.waitForStarted());
        // A refused connection fails at once, so the tries then last about 100 x 20 ms = 2 s;
        // connections that hang add up to 100 ms each.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(_port));
            if (socket.waitForConnected(100))
                return;
            QThread::msleep(20);
        }
        FAIL() << "broker did not start: " << _process.readAll().toStdString();
    }

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        // Waiting for the end lets a following start() use the same process object and port.
        _process.kill();
        _process.waitForFinished();
    }

    int port() const { return _port; }
    QString password() const { return _password; }

private:
    QTemporaryDir _dir;
    QProcess _process;
    int _port = 0;
    QString _password;
};

// The broker scripts/test.sh started (CORVANE_TEST_MQTT_*), or one of this process's own when the
// test runs by itself.
class SharedBroker
{
public:
    static QString channel() { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    static int port()
    {
        const QString port = qEnvironmentVariable("CORVANE_TEST_MQTT_PORT");
        return port.isEmpty() ? own().port() : port.toInt();
    }

    static QString password()
    {
        const QString password = qEnvironmentVariable("CORVANE_TEST_MQTT_PASSWORD");
        // The port variable decides, not the password's own, so an outside broker without a
        // password gives an empty string.
        return qEnvironmentVariableIsSet("CORVANE_TEST_MQTT_PORT") ? password : own().password();
    }

private:
    static TestBroker &own()
    {
        // The static initialiser runs once, and threads that call at the same time wait for the
        // same started broker.
        static TestBroker *broker = [] {
            auto *made = new TestBroker;
            made->start();
            return made;
        }();
        return *broker;
    }
};
