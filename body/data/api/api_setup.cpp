/*
 * Fills an ApiSetup from the running program and supplies its clock and log access. standard()
 * reads the settings once, at the call, so later changes to them don't reach a setup already made;
 * time-outs, size limits, clock and log hooks keep their defaults from the struct.
 */
#include "data/api/api_setup.h"

#include "tool/app/app_lifecycle.h"
#include "tool/config/app_config.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"

ApiSetup ApiSetup::standard(ApiAccount *account)
{
    ApiSetup setup;
    setup.appHost = AppConfig::appHost();
    setup.syncHost = AppConfig::syncHost();
    const Devices &devices = Devices::get();
    // For example, platform "windows", version 12 and id "abc" give "windows:12:abc".
    setup.device = QStringLiteral("%1:%2:%3")
                       .arg(devices.platform())
                       .arg(devices.versionCode())
                       .arg(devices.deviceId());
    setup.cacheDir = storage().cacheDir();
    setup.debug = appDebug();
    setup.account = account;
    // Only the function is stored; the name is asked for when the hook is called.
    setup.deviceName = [] { return Devices::deviceName(); };
    setup.signWindow = AppConfig::signWindow();
    setup.signRc = AppConfig::signRc();
    setup.signSr = AppConfig::signSr();
    setup.signCc = AppConfig::signCc();
    setup.signSc = AppConfig::signSc();
    return setup;
}

qint64 ApiSetup::now() const
{
    // Without an own clock the system clock is used, so a caller can set a fixed time through
    // clock.
    return (clock ? clock : AppClock::system())->nowMs();
}

void ApiSetup::info(const QString &message) const
{
    // Calls the hook member, which leads to CommonLog unless it was replaced.
    logInfo(message);
}

void ApiSetup::error(const QString &message) const
{
    logError(message);
}

void ApiSetup::commonLogInfo(const QString &message)
{
    CommonLog::logInfo(message);
}

void ApiSetup::commonLogError(const QString &message)
{
    CommonLog::logError(message);
}
