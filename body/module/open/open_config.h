#pragma once

#include "module/open/open_platform.h"

#include <QString>

// The deployment settings of the external sign-in: the program's ids and secrets at each provider,
// the providers' hosts and the app service's host, whose paths /cb/qq, /cb/wx and /cb/wb are the
// callback addresses. None of them is ever written to the log or shown.
struct OpenConfig
{
    QString appHost;
    QString qqClientId;
    QString qqClientSecret;
    QString wxAppId;
    QString wxAppSecret;
    QString wbClientId;
    QString wbClientSecret;
    QString qqHost;
    QString wxOpenHost;
    QString wxApiHost;
    QString wbHost;
    QString webRuntimeUrl;

    // The settings of this build (AppConfig).
    static OpenConfig fromDeployment();

    // Whether the provider can be used: its id, its secret, its hosts and the app host are set.
    bool isConfigured(OpenPlatform platform) const;
    // The app host joined with the path, e.g. "https://host/cb/qq".
    QString callbackAddress(const QString &path) const;
};
