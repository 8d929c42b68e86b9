#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

// The separate window in which a provider's sign-in pages run. It reports every address its page
// requests and its closing, whoever closed it; it shows nothing of the main window.
class OpenLoginWindow : public QObject
{
    Q_OBJECT

public:
    struct Spec
    {
        QString title;
        QSize size;
        // The folder of the window's persistent profile (cookies, cache).
        QString dataFolder;
    };

    using QObject::QObject;

    virtual void load(const QUrl &url) = 0;
    // Closes the window; nothing once it has closed.
    virtual void close() = 0;

signals:
    // An address the page requests (navigation, redirect, sub-resource).
    void urlRequested(const QUrl &url);
    // Sent once, when the window has closed.
    void closed();
};
