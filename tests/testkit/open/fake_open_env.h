#pragma once

#include "module/open/open_login_env.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

// A window of the external sign-in that the test drives: it records what it loaded and reports the
// addresses the test makes it request.
class FakeLoginWindow : public OpenLoginWindow
{
public:
    explicit FakeLoginWindow(Spec spec)
        : spec(std::move(spec))
    { }

    void load(const QUrl &url) override { loaded << url; }
    void close() override
    {
        if (isClosed)
            return;
        isClosed = true;
        ++closes;
        emit closed();
    }
    // The page asks for the address (the provider redirects to it).
    void request(const QUrl &url) { emit urlRequested(url); }
    // The author closes the window.
    void userClose() { close(); }

    Spec spec;
    QList<QUrl> loaded;
    bool isClosed = false;
    int closes = 0;
};

// The platform of the external sign-in with the test's windows.
class FakeOpenEnv : public OpenLoginEnv
{
public:
    bool isWebViewAvailable() const override { return available; }
    std::unique_ptr<OpenLoginWindow> createWindow(const OpenLoginWindow::Spec &spec) override
    {
        auto window = std::make_unique<FakeLoginWindow>(spec);
        windows << window.get();
        return window;
    }
    QString webviewPath() const override { return folder; }
    OpenConfig config() const override { return settings; }

    // The newest window still alive.
    FakeLoginWindow *last() const
    {
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (*it)
                return *it;
        }
        return nullptr;
    }

    bool available = true;
    QString folder;
    OpenConfig settings;
    QList<QPointer<FakeLoginWindow>> windows;
};
