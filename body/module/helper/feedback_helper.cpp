/*
 * Builds the addresses of the service's web pages and opens them in the browser, turning each
 * failure into a toast. The page openers first ask hostOrTell for the host and stop silently when
 * it is empty, since the toast has already been shown there; then openOrTell launches the address.
 * The user group goes its own way, with the clipboard as the second choice.
 */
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

// Encodes separators too, so a value such as "a&b" becomes "a%26b" and cannot start another query
// parameter.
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
    const QString host = hostOrTell(QStringLiteral("意见反馈"));
    if (host.isEmpty())
        co_return;
    auto opening
        = openOrTell(feedbackUrl(host, ::api().getDevice(), Devices::get().versionName(), systemText()));
    co_await std::move(opening);
}

QCoro::Task<> FeedbackHelper::openUserService()
{
    return openAppPage(QStringLiteral("/static/user-service.html"), QStringLiteral("用户协议"));
}

QCoro::Task<> FeedbackHelper::openPrivacy()
{
    return openAppPage(QStringLiteral("/static/privacy.html"), QStringLiteral("隐私政策"));
}

// The path must begin with "/", because the host comes back without one at its end.
QCoro::Task<> FeedbackHelper::openAppPage(QString path, QString name)
{
    const QString host = hostOrTell(name);
    if (host.isEmpty())
        co_return;
    auto opening = openOrTell(host + path);
    co_await std::move(opening);
}

QString FeedbackHelper::hostOrTell(const QString &name)
{
    QString host = AppConfig::appHost().trimmed();
    // A loop, so several closing slashes all go; a host made only of slashes ends up empty and
    // counts as not configured.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        Toasts::showFail(name + QStringLiteral("未配置"));
    return host;
}

// Takes the address by value because it is needed again after the launch has been awaited.
QCoro::Task<> FeedbackHelper::openOrTell(QString url)
{
    const bool opened = co_await Routes::launch(url);
    if (!opened) {
        const QUrl page(url, QUrl::TolerantMode);
        Toasts::showFail(QStringLiteral("无法打开链接：") + page.adjusted(QUrl::RemoveQuery).toString());
    }
}

QCoro::Task<> FeedbackHelper::openQQGroup()
{
    const QString url = AppConfig::userGroupUrl();
    const QString number = AppConfig::userGroupNumber();
    if (url.isEmpty() && number.isEmpty()) {
        CommonLog::logWarn(QStringLiteral("FeedbackHelper.openQQGroup: no user group is configured"));
        Toasts::showFail(QStringLiteral("官方QQ群未配置"));
        co_return;
    }
    // A missing or failing link falls through to copying the number; only a failing link without a
    // number ends in an error toast.
    if (!url.isEmpty()) {
        const bool opened = co_await Routes::launch(url);
        if (opened)
            co_return;
        if (number.isEmpty()) {
            Toasts::showFail(QStringLiteral("无法打开链接：") + url);
            co_return;
        }
    }
    QGuiApplication::clipboard()->setText(number);
    Toasts::showInfo(QStringLiteral("已复制QQ群号到剪贴板"));
}
