#pragma once

#include "tool/time/app_clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class ApiAccount;

// Everything the REST client is built from. standard() takes the deployment settings, the device,
// the cache folder, the debug flag and the account state of the running program.
struct ApiSetup
{
    QString appHost; // e.g. "https://host"
    QString syncHost; // the sync service's own host
    QString device; // the Device header: "<platform>:<versionCode>:<deviceId>"
    QString cacheDir; // the program's cache folder; answers are kept under "lifecycle" in it
    bool debug = false;
    ApiAccount *account = nullptr;
    std::function<QCoro::Task<QString>()> deviceName; // the computer's name, sent at sign-in

    qint64 signWindow = 60000;
    QString signRc; // write-room finish and rescue
    QString signSr; // statistics report
    QString signCc; // proof-reading commit
    QString signSc; // sync commit

    int connectTimeoutMs = 15000;
    int sendTimeoutMs = 30000;
    // Largest answer read: JSON answers, and raw downloads (the sync service's packages).
    qint64 maxJsonAnswerBytes = qint64(64) << 20;
    qint64 maxRawAnswerBytes = qint64(512) << 20;

    const AppClock *clock = nullptr; // the system clock when none
    std::function<void(const QString &)> logInfo; // CommonLog when empty
    std::function<void(const QString &)> logError; // CommonLog when empty

    // The running program's setup: deployment settings, Devices, the cache folder of storage() and
    // the Debug setting, for the given account.
    static ApiSetup standard(ApiAccount *account);

    qint64 now() const;
    void info(const QString &message) const;
    void error(const QString &message) const;
};
