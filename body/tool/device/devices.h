#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

class LocalValueStorage;

// What the platform tells about the installed program.
struct PackageInfo
{
    QString appName;
    QString packageName;
    QString versionName;
    QString buildNumber;

    // This build's values (application name and the compiled version and build number).
    static PackageInfo current();
};

// The installation's identity: a random device id kept in the setting "deviceId", the platform code
// 3, the package's name and version, and the client id made of them. Filled once by init().
class Devices
{
public:
    static constexpr int platformCode = 3;
    // This front end is a desktop program.
    static constexpr bool isMobile = false;
    static inline const QString deviceIdKey = QStringLiteral("deviceId");
    static inline const QString idAlphabet
        = QStringLiteral("_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

    // The process-wide instance.
    static Devices &get();

    // Reads (or creates and stores) the device id and reads the package information. Runs once: a
    // second call fails. An empty build number fails with "应用信息加载失败".
    QCoro::Task<void> init(LocalValueStorage &store, PackageInfo package = PackageInfo::current());
    bool isReady() const { return _ready; }

    int platform() const;
    const QString &deviceId() const;
    const QString &clientId() const;
    const QString &appName() const;
    const QString &packageName() const;
    const QString &versionName() const;
    qint64 versionCode() const;

    // A copy of the record, for the worker ("Devices"/"get").
    nlohmann::ordered_json toJson() const;

    // 32 characters drawn uniformly from idAlphabet by the system's secure random source.
    static QString newDeviceId();
    // "3" followed by the first five characters of the device id.
    static QString clientIdOf(const QString &deviceId);
    // The computer's name, or "未知" (logged) when the platform cannot tell.
    static QCoro::Task<QString> deviceName();
    static QCoro::Task<QString> deviceInfo() { return deviceName(); }

private:
    void requireReady() const;

    bool _ready = false;
    QString _deviceId;
    QString _clientId;
    QString _appName;
    QString _packageName;
    QString _versionName;
    qint64 _versionCode = 0;
};
