/*
 * Gathers the sign-in settings from AppConfig into one value, tells whether a provider's set is
 * complete, and builds callback addresses.
 */
#include "module/open/open_config.h"

#include "tool/config/app_config.h"

OpenConfig OpenConfig::fromDeployment()
{
    OpenConfig config;
    config.appHost = AppConfig::appHost();
    config.qqClientId = AppConfig::qqClientId();
    config.qqClientSecret = AppConfig::qqClientSecret();
    config.wxAppId = AppConfig::wxAppId();
    config.wxAppSecret = AppConfig::wxAppSecret();
    config.wbClientId = AppConfig::wbClientId();
    config.wbClientSecret = AppConfig::wbClientSecret();
    config.qqHost = AppConfig::qqHost();
    config.wxOpenHost = AppConfig::wxOpenHost();
    config.wxApiHost = AppConfig::wxApiHost();
    config.wbHost = AppConfig::wbHost();
    config.webRuntimeUrl = AppConfig::webRuntimeUrl();
    return config;
}

bool OpenConfig::isConfigured(OpenPlatform platform) const
{
    // Every provider needs the app host for its callback address, so a blank one rules them all
    // out.
    if (appHost.trimmed().isEmpty())
        return false;
    switch (platform) {
    case OpenPlatform::qq:
        return !qqClientId.isEmpty() && !qqClientSecret.isEmpty() && !qqHost.isEmpty();
    case OpenPlatform::wx:
        return !wxAppId.isEmpty() && !wxAppSecret.isEmpty() && !wxOpenHost.isEmpty() && !wxApiHost.isEmpty();
    case OpenPlatform::wb:
        return !wbClientId.isEmpty() && !wbClientSecret.isEmpty() && !wbHost.isEmpty();
    case OpenPlatform::systemLogin:
        // This platform has no settings here and is reported as not configured.
        break;
    }
    return false;
}

QString OpenConfig::callbackAddress(const QString &path) const
{
    QString host = appHost.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + path;
}
