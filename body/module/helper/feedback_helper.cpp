#include "module/helper/feedback_helper.h"

#include "data/api/api_wrapper.h"
#include "tool/config/app_config.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"
#include "tool/toast/toasts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSysInfo>
#include <QUrl>

namespace {

QString component(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString FeedbackHelper::feedbackUrl(
    const QString &appHost, const QString &device, const QString &versionName, const QString &system)
{
    QString base = appHost.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("feedback?d=") + component(device) + QStringLiteral("&v=")
        + component(versionName) + QStringLiteral("&o=") + component(system);
}

QString FeedbackHelper::systemText()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows,") + QSysInfo::productVersion();
#else
    return QSysInfo::kernelType() + QLatin1Char(',') + QSysInfo::prettyProductName();
#endif
}

QCoro::Task<> FeedbackHelper::openFeedback()
{
    const ApiWrapper &client = ::api();
    const QString url
        = feedbackUrl(client.setup().appHost, client.getDevice(), Devices::get().versionName(), systemText());
    co_await Routes::launchOrTell(url);
}

QCoro::Task<> FeedbackHelper::openQQGroup()
{
    const QString url = AppConfig::userGroupUrl();
    if (!url.isEmpty()) {
        const bool opened = co_await Routes::launch(url);
        if (opened)
            co_return;
    }
    const QString number = AppConfig::userGroupNumber();
    if (number.isEmpty()) {
        CommonLog::logWarn(QStringLiteral("FeedbackHelper.openQQGroup: no user group is configured"));
        co_return;
    }
    QGuiApplication::clipboard()->setText(number);
    Toasts::showInfo(QStringLiteral("已复制QQ群号到剪贴板"));
}
