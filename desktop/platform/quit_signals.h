#pragma once

#include <QObject>

// Ends the event loop when the system asks the program to stop (SIGTERM, SIGINT, SIGHUP on Unix:
// a session that ends, a service manager), so that the normal end runs: the worker stops and the
// stores close. Nothing on other platforms.
class QuitSignals : public QObject
{
public:
    // Installs the handlers once for the process; `parent` owns the watcher.
    static void install(QObject *parent);

private:
    explicit QuitSignals(QObject *parent);
};
