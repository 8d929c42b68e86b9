#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

#include <gtest/gtest.h>

// A mosquitto broker (MQTT 5, password file) of the test's own on 127.0.0.1, which the test may stop
// and start again on the same ports. The users (account uids, 7001 to 7400 unless given) share
// `password()`.
class TestBroker
{
public:
    explicit TestBroker(QList<qint64> users = {})
    {
        if (users.isEmpty()) {
            for (qint64 uid = 7001; uid <= 7400; ++uid)
                users << uid;
        }
        _password = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate(), 0, 16);
        const QString passwd = _dir.filePath(QStringLiteral("passwd"));
        QFile(passwd).open(QIODevice::WriteOnly);
        QProcess::execute(
            passwdTool(), {QStringLiteral("-b"), passwd, QString::number(users.first()), _password});
        // The stored hash does not depend on the user name: one hash serves every uid.
        QFile file(passwd);
        if (file.open(QIODevice::ReadWrite | QIODevice::Text)) {
            const QByteArray line = file.readAll().trimmed();
            const QByteArray hash = line.mid(line.indexOf(':'));
            for (qsizetype i = 1; i < users.size(); ++i)
                file.write("\n" + QByteArray::number(users[i]) + hash);
            file.write("\n");
        }
        _port = freePort();
        _config = QStringLiteral("per_listener_settings false\nallow_anonymous false\npassword_file %1\n"
                                 "persistence false\nset_tcp_nodelay true\nuser %2\nlistener %3 127.0.0.1\n")
                      .arg(passwd, qEnvironmentVariable("USER", QStringLiteral("root")))
                      .arg(_port);
    }

    ~TestBroker() { stop(); }

    static QString binary()
    {
        const QString configured = qEnvironmentVariable("CORVANE_TEST_MOSQUITTO");
        return configured.isEmpty() ? QStringLiteral("/usr/sbin/mosquitto") : configured;
    }

    // A self-signed certificate authority made now with openssl; its certificate file.
    QString makeAuthority(const QString &name)
    {
        const QString key = _dir.filePath(name + QStringLiteral(".key"));
        const QString cert = _dir.filePath(name + QStringLiteral(".crt"));
        openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=") + name, QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
        return cert;
    }

    // A listener speaking TLS with a certificate for `subjectAltName` ("IP:127.0.0.1",
    // "DNS:elsewhere.example") signed by the broker's own authority (caFile()); its port. Added before
    // start().
    int addTlsListener(const QString &subjectAltName)
    {
        if (_caFile.isEmpty())
            _caFile = makeAuthority(QStringLiteral("broker-ca"));
        const QString name = QStringLiteral("server-%1").arg(++_tlsListeners);
        const QString key = _dir.filePath(name + QStringLiteral(".key"));
        const QString request = _dir.filePath(name + QStringLiteral(".csr"));
        const QString cert = _dir.filePath(name + QStringLiteral(".crt"));
        const QString extensions = _dir.filePath(name + QStringLiteral(".ext"));
        QFile ext(extensions);
        ext.open(QIODevice::WriteOnly);
        ext.write(QStringLiteral("subjectAltName=%1\n").arg(subjectAltName).toUtf8());
        ext.close();
        openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=corvane-test-broker"),
            QStringLiteral("-keyout"), key, QStringLiteral("-out"), request});
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
            QStringLiteral("-CA"), _caFile, QStringLiteral("-CAkey"),
            _dir.filePath(QStringLiteral("broker-ca.key")), QStringLiteral("-CAcreateserial"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), extensions,
            QStringLiteral("-out"), cert});
        const int port = freePort();
        _config
            += QStringLiteral("listener %1 127.0.0.1\ncertfile %2\nkeyfile %3\n").arg(port).arg(cert, key);
        _tlsPorts << port;
        return port;
    }

    void start()
    {
        QFile config(_dir.filePath(QStringLiteral("mosquitto.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(_config.toUtf8());
        config.close();
        _process.setProgram(binary());
        _process.setArguments({QStringLiteral("-c"), config.fileName()});
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start();
        ASSERT_TRUE(_process.waitForStarted());
        // Started once every listener accepts: the broker opens them one after another, a TLS one
        // after loading its certificate, so the first accepting says nothing of the others. Waited
        // for while the broker runs; the bound is only against a broker that hangs.
        QList<int> ports = _tlsPorts;
        ports.prepend(_port);
        const QDeadlineTimer hung(120000);
        for (const int port : std::as_const(ports)) {
            for (;;) {
                if (_process.state() != QProcess::Running || hung.hasExpired())
                    FAIL() << "broker did not open port " << port << ": " << _process.readAll().toStdString();
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, quint16(port));
                if (socket.waitForConnected(1000))
                    break;
                QThread::msleep(20);
            }
        }
    }

    // The broker gets SIGKILL when the thread that starts it ends (for the main thread: when the
    // process ends, however it ends). Called before start().
    void endWithStartingThread()
    {
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.kill();
        _process.waitForFinished();
    }

    int port() const { return _port; }
    QString password() const { return _password; }
    QString caFile() const { return _caFile; }

private:
    static QString passwdTool()
    {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd"));
        return found.isEmpty() ? QStringLiteral("/usr/bin/mosquitto_passwd") : found;
    }

    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static void openssl(const QStringList &arguments)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("openssl"), arguments);
        run.waitForFinished();
        ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
    }

    QTemporaryDir _dir;
    QProcess _process;
    int _port = 0;
    int _tlsListeners = 0;
    QList<int> _tlsPorts;
    QString _password;
    QString _caFile;
    QString _config;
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
        return qEnvironmentVariableIsSet("CORVANE_TEST_MQTT_PORT") ? password : own().password();
    }

private:
    // Made on first use and stopped with the application (the process's end would leave it running):
    // the broker ends with the test binary, one that crashed included.
    static TestBroker &own()
    {
        static TestBroker *broker = [] {
            auto *made = new TestBroker;
            made->endWithStartingThread();
            made->start();
            qAddPostRoutine([] { delete broker; });
            return made;
        }();
        return *broker;
    }
};
