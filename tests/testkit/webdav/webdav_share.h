/*
 * Gives tests the address and login of a WebDAV server, read from the environment or from a
 * lighttpd child process started on demand. The first call to `url`, `user` or `password` without
 * a configured address builds the one `Own` of the process, and that call blocks until the server
 * accepts connections. Later calls read the same object, so the three answers belong together.
 * Start-up writes the password file and the configuration before it launches the server, and a
 * failure there reaches the calling test as a `std::runtime_error`.
 */
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <memory>
#include <stdexcept>

// The WebDAV share (lighttpd with mod_webdav and basic authentication) that scripts/test.sh started
// (CORVANE_TEST_WEBDAV_*), or one of this process's own when a test binary runs by itself; that one
// ends with the application. Tests keep to a folder of their own on the share (`freshFolder`).
class WebdavShare
{
public:
    static QString url()
    {
        return env("CORVANE_TEST_WEBDAV_URL", [] { return own().url; });
    }
    static QString user()
    {
        return env("CORVANE_TEST_WEBDAV_USER", [] { return own().user; });
    }
    static QString password()
    {
        return env("CORVANE_TEST_WEBDAV_PASSWORD", [] { return own().password; });
    }

    // The folder name of one test, unique on the share.
    static QString freshFolder() { return QStringLiteral("t-") + QUuid::createUuid().toString(QUuid::Id128); }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 refusedPort()
    {
        // Port 0 lets the system pick a free port. `start` uses the same probe to choose the port
        // its server will listen on.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    struct Own
    {
        QTemporaryDir dir;
        QProcess process;
        QString url;
        QString user = QStringLiteral("tester");
        QString password = QUuid::createUuid().toString(QUuid::Id128);
    };

    // The URL variable alone decides for all three values, whichever `name` is asked for, so an
    // address from the environment is never paired with the login of a server started here.
    // `fallback` is called only when that variable is unset, so a configured share starts no
    // process.
    template<typename F> static QString env(const char *name, F fallback)
    {
        return qEnvironmentVariableIsSet("CORVANE_TEST_WEBDAV_URL") ? qEnvironmentVariable(name) : fallback();
    }

    static Own &own()
    {
        // The initialiser runs once. If `start` throws, `share` stays unset and the next call
        // tries again.
        static Own *share = [] {
            auto *made = new Own;
            start(*made);
            // Runs when the application object is destroyed. `share` is set by then, so `own()`
            // returns the running server and starts no second one.
            qAddPostRoutine([] {
                own().process.kill();
                own().process.waitForFinished(2000);
            });
            return made;
        }();
        return *share;
    }

    static void start(Own &share)
    {
        QString server = qEnvironmentVariable("CORVANE_TEST_LIGHTTPD");
        // With folders given, `findExecutable` searches those and not PATH, which often lacks the
        // sbin folders.
        if (server.isEmpty())
            server = QStandardPaths::findExecutable(QStringLiteral("lighttpd"),
                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
        if (server.isEmpty())
            throw std::runtime_error("lighttpd is missing (scripts/install_deps.sh installs it)");
        const QString dir = share.dir.path();
        QDir(dir).mkpath(QStringLiteral("share"));
        QDir(dir).mkpath(QStringLiteral("upload"));
        // The `{SHA}` form of an htpasswd entry is the base64 of the raw SHA-1 digest, not of its
        // hex text.
        const QByteArray hash
            = QCryptographicHash::hash(share.password.toUtf8(), QCryptographicHash::Sha1).toBase64();
        write(dir + QStringLiteral("/htpasswd"), share.user.toUtf8() + ":{SHA}" + hash + "\n");
        const quint16 port = refusedPort();
        const QString config
            = QStringLiteral("server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_webdav\")\n"
                             "server.document-root = \"%1/share\"\n"
                             "server.bind = \"127.0.0.1\"\n"
                             "server.port = %2\n"
                             "server.errorlog = \"%1/error.log\"\n"
                             "server.upload-dirs = (\"%1/upload\")\n"
                             "webdav.activate = \"enable\"\n"
                             "webdav.is-readonly = \"disable\"\n"
                             "auth.backend = \"htpasswd\"\n"
                             "auth.backend.htpasswd.userfile = \"%1/htpasswd\"\n"
                             "auth.require = (\"/\" => (\"method\" => \"basic\", \"realm\" => \"corvane\", "
                             "\"require\" => \"valid-user\"))\n")
                  .arg(dir)
                  .arg(port);
        write(dir + QStringLiteral("/lighttpd.conf"), config.toUtf8());
        // `-D` keeps lighttpd in the foreground, so the process held here is the server itself and
        // killing it ends the server.
        share.process.start(
            server, {QStringLiteral("-D"), QStringLiteral("-f"), dir + QStringLiteral("/lighttpd.conf")});
        if (!share.process.waitForStarted(60000))
            throw std::runtime_error("lighttpd did not start");
        // Ready once its port accepts, however long a busy machine takes; the bound only ends a hang.
        const QDeadlineTimer hung(120000);
        while (share.process.state() == QProcess::Running && !hung.hasExpired()) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(1000)) {
                share.url = QStringLiteral("http://127.0.0.1:%1").arg(port);
                return;
            }
            QThread::msleep(50);
        }
        throw std::runtime_error("lighttpd does not answer");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // A short write counts as a failure too. The file closes on return, before the server is
        // started to read it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the share's files");
    }
};
