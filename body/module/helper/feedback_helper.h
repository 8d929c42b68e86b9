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

    // Opens the feedback page in the browser.
    static QCoro::Task<> openFeedback();
    // Opens the user group's invitation; when that fails, copies the group's number to the
    // clipboard and says so.
    static QCoro::Task<> openQQGroup();
};
