#pragma once

#include <QCoroTask>
#include <QString>

// The about page's feedback page and the maker's user group.
class FeedbackHelper
{
public:
    // The feedback page of the app service: its base address + "feedback", with the Device header
    // value (d), the version name (v) and the operating system (o) as query values, each encoded
    // as a URI component. The login token is never part of it.
    static QString feedbackUrl(
        const QString &appHost, const QString &device, const QString &versionName, const QString &system);
    // "windows," and the version on Windows; elsewhere the kernel's name, "," and the system's name.
    static QString systemText();

    // Opens the feedback page of the app service's web host in the browser; without a host the author
    // is told "意见反馈未配置".
    static QCoro::Task<> openFeedback();
    // The user agreement ("用户协议") and the privacy policy ("隐私政策") of the app service's web
    // host in the browser; without a host the author is told "用户协议未配置" or "隐私政策未配置".
    static QCoro::Task<> openUserService();
    static QCoro::Task<> openPrivacy();
    // Opens the user group's invitation; when that fails, copies the group's number to the
    // clipboard and says so. With neither in the deployment the author is told "官方QQ群未配置".
    static QCoro::Task<> openQQGroup();

private:
    // Opens the page at `path` of the app service's web host; without a host the author is told
    // "<name>未配置".
    static QCoro::Task<> openAppPage(QString path, QString name);
    // The app service's web host without a closing "/"; empty, and the author told "<name>未配置",
    // when the deployment names none.
    static QString hostOrTell(const QString &name);
    // Opens `url`; a failure names the page without its query (which carries the device's values).
    static QCoro::Task<> openOrTell(QString url);
};
