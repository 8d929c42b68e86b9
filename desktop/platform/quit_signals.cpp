/*
 * Carries a signal from its handler into the event loop over a socket pair: the handler writes the
 * signal's number at one end, and a notifier at the other wakes the loop, which logs it and exits
 * with code 0.
 */
#include "platform/quit_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include "tool/log/common_log.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// At file level because the handler receives nothing but the signal's number; -1 means not
// installed yet.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    // Only async-signal-safe work here: the loop reads the byte.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        // SIGTERM, for one, arrives as the byte 15.
        if (::read(signalPipe[1], &byte, 1) == 1)
            CommonLog::logInfo(QStringLiteral("收到结束信号 %1，程序退出").arg(int(byte)));
        QCoreApplication::exit(0);
    });
}

void QuitSignals::install(QObject *parent)
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The handlers are set last, once the sockets and their watcher exist to take what they write.
    new QuitSignals(parent);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}
#else
QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{ }

void QuitSignals::install(QObject *) { }
#endif
