#pragma once

#include "module/open/open_login_window.h"

#include <QPointer>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

// The web-view window of an external sign-in: a window of its own (the provider's title and size, not
// maximised, at no saved place) with a Qt WebEngine view whose profile keeps its cookies in the given
// folder. Every address the page requests (navigations, redirects, sub-resources) is reported.
class WebLoginWindow : public OpenLoginWindow
{
    Q_OBJECT

public:
    explicit WebLoginWindow(const Spec &spec, QObject *parent = nullptr);
    ~WebLoginWindow() override;

    void load(const QUrl &url) override;
    void close() override;

    QWidget *window() const { return _window; }
    QWebEngineView *view() const { return _view; }

    // The persistent profile of a folder, shared by the windows that use it (made on first use).
    static QWebEngineProfile *profileFor(const QString &folder);

private:
    void windowClosed();

    QPointer<QWidget> _window;
    QWebEngineView *_view = nullptr;
    bool _closed = false;
};
