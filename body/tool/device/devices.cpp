/*
 * Keeps this installation's identity in one process-wide record. init() loads or creates the
 * device id, checks the build number and only then fills the fields and marks the record ready;
 * reading a field earlier throws. The client id is derived from the device id, so it stays the
 * same for as long as the stored id does.
 */
#include "tool/device/devices.h"

#include "tool/config/app_config.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSysInfo>

PackageInfo PackageInfo::current()
{
    const QString name = QCoreApplication::applicationName();
    return {name, name, AppConfig::versionName(), AppConfig::buildNumber()};
}

Devices &Devices::get()
{
    static Devices devices;
    // The callback assigns in place: references handed out by get() stay valid, but the record is
    // no longer ready until init() runs again.
    static const GlobalSlate::Member joined("Devices", [] { devices = Devices(); });
    return devices;
}

QString Devices::newDeviceId()
{
    QString id;
    id.reserve(32);
    // The alphabet has 64 characters, so bounded() yields 0 to 63 and each character carries 6
    // random bits, 192 for the whole id.
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i)
        id.append(idAlphabet.at(int(random->bounded(quint32(idAlphabet.size())))));
    return id;
}

QString Devices::clientIdOf(const QString &deviceId)
{
    // A device id starting "aB3_x9" gives "3aB3_x"; an id shorter than five characters would be
    // used whole.
    return QString::number(platformCode) + deviceId.left(5);
}

QCoro::Task<void> Devices::init(LocalValueStorage &store, PackageInfo package)
{
    if (_ready)
        throw AppException(QStringLiteral("设备信息已初始化"));
    // Read to start: a value of another type reads as none (logged) and a new id replaces it.
    QString id = store.readString(deviceIdKey, QString());
    if (id.isEmpty()) {
        id = newDeviceId();
        // The write is not awaited; this run uses the new id whether or not it has been stored
        // yet.
        detachLogged(store.setString(deviceIdKey, id), QStringLiteral("Devices.init"));
    }
    // Both build number checks come before the first field is assigned, so a failure leaves the
    // record not ready and init() may be called again. Surrounding blanks are accepted: " 42 "
    // gives 42.
    if (package.buildNumber.trimmed().isEmpty())
        throw AppException(QStringLiteral("应用信息加载失败"));
    bool ok = false;
    const qint64 code = package.buildNumber.trimmed().toLongLong(&ok);
    if (!ok)
        throw AppException(QStringLiteral("应用信息加载失败"));
    _deviceId = id;
    _clientId = clientIdOf(_deviceId);
    _appName = package.appName;
    _packageName = package.packageName;
    _versionName = package.versionName;
    _versionCode = code;
    _ready = true;
    co_return;
}

void Devices::requireReady() const
{
    if (!_ready)
        throw AppException(QStringLiteral("设备信息尚未初始化"));
}

int Devices::platform() const
{
    requireReady();
    return platformCode;
}

const QString &Devices::deviceId() const
{
    requireReady();
    return _deviceId;
}

const QString &Devices::clientId() const
{
    requireReady();
    return _clientId;
}

const QString &Devices::appName() const
{
    requireReady();
    return _appName;
}

const QString &Devices::packageName() const
{
    requireReady();
    return _packageName;
}

const QString &Devices::versionName() const
{
    requireReady();
    return _versionName;
}

qint64 Devices::versionCode() const
{
    requireReady();
    return _versionCode;
}

nlohmann::ordered_json Devices::toJson() const
{
    requireReady();
    // Each inner pair starts with a string, so the list becomes a JSON object, and ordered_json
    // keeps the fields in this order.
    return {
        {"platform", platformCode},
        {"deviceId", _deviceId.toStdString()},
        {"clientId", _clientId.toStdString()},
        {"appName", _appName.toStdString()},
        {"packageName", _packageName.toStdString()},
        {"versionName", _versionName.toStdString()},
        {"versionCode", _versionCode},
    };
}

QCoro::Task<QString> Devices::deviceName()
{
    auto job = [] { return QSysInfo::machineHostName(); };
    QString name;
    try {
        name = co_await runInBackground(std::move(job));
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("Devices#deviceName: ") + QString::fromUtf8(error.what()));
    }
    // A failed lookup leaves the name empty and ends here too, so it is logged twice: once with
    // the error, once as missing.
    if (name.trimmed().isEmpty()) {
        CommonLog::logError(QStringLiteral("Devices#deviceName: the platform has no computer name"));
        co_return QStringLiteral("未知");
    }
    co_return name;
}
