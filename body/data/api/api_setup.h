#pragma once

#include "tool/time/app_clock.h"
#include "util/hook_bag.h"

#include <QCoroTask>
#include <QString>

class ApiAccount;

// Everything the REST client is built from. standard() takes the deployment settings, the device,
// the cache folder, the debug flag and the account state of the running program.
struct ApiSetup : HookBag
{
    ApiSetup()
        : HookBag("ApiSetup")
    { }

    QString appHost; // e.g. "https://host"
    QString syncHost; // the sync service's own host
    QString device; // the Device header: "<platform>:<versionCode>:<deviceId>"
    QString cacheDir; // the program's cache folder; answers are kept under "lifecycle" in it
    bool debug = false;
    ApiAccount *account = nullptr;
    // The computer's name, sent at sign-in; a client without it (a test's) sends an empty one.
    Required<QCoro::Task<QString>()> deviceName {this, "deviceName"};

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
    // Empty: CommonLog.
    Optional<void(const QString &)> logInfo {this, "logInfo", &commonLogInfo};
    Optional<void(const QString &)> logError {this, "logError", &commonLogError};

    // The running program's setup: deployment settings, Devices, the cache folder of storage() and
    // the Debug setting, for the given account.
    static ApiSetup standard(ApiAccount *account);

    qint64 now() const;
    void info(const QString &message) const;
    void error(const QString &message) const;

private:
    static void commonLogInfo(const QString &message);
    static void commonLogError(const QString &message);
};
