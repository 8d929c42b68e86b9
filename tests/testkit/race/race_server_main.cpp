// The race server as a program of its own, for tests that start it like the other loopback fakes:
//   corvane_race_server <port> <roomNo> <owner> [play] [target]
// with the broker's password in CORVANE_RACE_SERVER_PASSWORD. It prints "ready" once it listens on
// the room's topics, then answers one line for each command line on its input:
//   enter <uid> <deviceId>   ->  entered <players> <started>   (the race service's entry answer)
//   count <messageId>        ->  count <n>                     (messages of that id received)
//   dissolve                 ->  dissolved
// and ends when its input closes.
#include "testkit/race/race_server.h"
#include "tool/tasks/detach_logged.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: corvane_race_server <port> <roomNo> <owner> [play] [target]\n");
        return 2;
    }
    RaceServer server(arguments.at(1).toInt(), qEnvironmentVariable("CORVANE_RACE_SERVER_PASSWORD"),
        arguments.at(2).toLongLong(), arguments.at(3).toLongLong(),
        arguments.value(4, QStringLiteral("1")).toLongLong(),
        arguments.value(5, QStringLiteral("500")).toLongLong());
    const auto say = [](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    };
    QTimer readiness;
    readiness.setInterval(10);
    QObject::connect(&readiness, &QTimer::timeout, &readiness, [&] {
        if (server.isReady()) {
            readiness.stop();
            say(QStringLiteral("ready"));
        }
    });
    readiness.start();
    detachLogged(server.client().connect(), QStringLiteral("RaceServer.connect"));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
            pending.remove(0, end + 1);
            const QString command = words.value(0);
            if (command == QLatin1String("enter") && words.size() == 3) {
                const SpellingInRoomDto entered = server.enter(words[1].toLongLong(), words[2]);
                say(QStringLiteral("entered %1 %2").arg(entered.count).arg(int(entered.started)));
            } else if (command == QLatin1String("count") && words.size() == 2) {
                say(QStringLiteral("count %1").arg(server.count(words[1].toUInt())));
            } else if (command == QLatin1String("dissolve")) {
                server.dissolve();
                say(QStringLiteral("dissolved"));
            } else {
                say(QStringLiteral("unknown"));
            }
        }
    });
    return app.exec();
}
