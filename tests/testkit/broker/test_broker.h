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

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// A mosquitto broker (MQTT 5, password file) of the test's own on 127.0.0.1, which the test may stop
// and start again on the same ports. The users (account uids, 7001 to 7400 unless given) share
// `password()`. A started broker ends with this process, however the process ends.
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
        // The broker keeps nothing of the test's open but its own pipes: a pipe of the test's that it
        // held (gtest's to a test's own process, ctest's) would not end with the test.
        _process.setChildProcessModifier([] { ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); });
        _process.start();
        ASSERT_TRUE(_process.waitForStarted());
        ASSERT_NO_FATAL_FAILURE(endWithThisProcess(pid_t(_process.processId())));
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

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.kill();
        _process.waitForFinished();
    }

    int port() const { return _port; }
    qint64 processId() const { return _process.processId(); }
    QString password() const { return _password; }
    QString caFile() const { return _caFile; }

private:
    static QString passwdTool()
    {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd"));
        return found.isEmpty() ? QStringLiteral("/usr/bin/mosquitto_passwd") : found;
    }

    // A watcher of its own kills the broker when this process ends and ends with the broker. The
    // death signal of a child (PR_SET_PDEATHSIG) would come when the thread that started it ends, not
    // the process. The watcher holds both by pidfd, so it never signals another process that got the
    // broker's number; it is a grandchild, orphaned at once, so that no zombie is left here.
    static void endWithThisProcess(pid_t broker)
    {
        const int brokerFd = int(::syscall(SYS_pidfd_open, broker, 0));
        const int testFd = int(::syscall(SYS_pidfd_open, ::getpid(), 0));
        const int openError = errno;
        pid_t middle = -1;
        if (brokerFd >= 0 && testFd >= 0) {
            middle = ::fork();
            if (middle == 0) {
                // From here on only calls that are safe in the child of a process with threads. A
                // watcher that could not be forked is told by the exit status: its errno.
                const pid_t watcher = ::_Fork();
                if (watcher == 0)
                    watch(testFd, brokerFd);
                ::_exit(watcher > 0 ? 0 : errno > 0 && errno < 256 ? errno : 255);
            }
        }
        const int forkError = errno;
        for (const int fd : {brokerFd, testFd}) {
            if (fd >= 0)
                ::close(fd);
        }
        ASSERT_TRUE(brokerFd >= 0 && testFd >= 0)
            << "no pidfd of the broker or this process: " << std::strerror(openError);
        ASSERT_GT(middle, 0) << "the broker's watcher could not be started: " << std::strerror(forkError);
        int status = 0;
        pid_t waited = -1;
        while ((waited = ::waitpid(middle, &status, 0)) < 0 && errno == EINTR) { }
        ASSERT_EQ(waited, middle) << "the broker's watcher was not waited for: " << std::strerror(errno);
        ASSERT_TRUE(WIFEXITED(status)) << "the process that starts the broker's watcher ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        ASSERT_EQ(WEXITSTATUS(status), 0)
            << "the broker's watcher could not be started: " << std::strerror(WEXITSTATUS(status));
    }

    [[noreturn]] static void watch(int testFd, int brokerFd)
    {
        // Nothing else of this process stays open in the watcher: ctest, for one, waits for every
        // writer of the test's output to close it.
        const unsigned low = unsigned(std::min(testFd, brokerFd)),
                       high = unsigned(std::max(testFd, brokerFd));
        if (low > 0)
            ::close_range(0, low - 1, 0);
        ::close_range(low + 1, high - 1, 0);
        ::close_range(high + 1, ~0U, 0);
        pollfd ends[2] {{testFd, POLLIN, 0}, {brokerFd, POLLIN, 0}};
        while (::poll(ends, 2, -1) < 0) { }
        if ((ends[0].revents & POLLIN) && !(ends[1].revents & POLLIN))
            ::syscall(SYS_pidfd_send_signal, brokerFd, SIGKILL, nullptr, 0);
        ::_exit(0);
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
    // Made on first use, by whichever thread asks first, and stopped with the application; a test
    // binary that crashed ends it all the same (start()).
    static TestBroker &own()
    {
        static TestBroker *broker = [] {
            auto *made = new TestBroker;
            made->start();
            qAddPostRoutine([] { delete broker; });
            return made;
        }();
        return *broker;
    }
};
