#pragma once

#include "module/open/open_login_window.h"

#include <memory>

class QWidget;
class WebLoginView;

// The web-view window of an external sign-in: a window of its own (the provider's title and size, not
// maximised, at no saved place) with a Qt WebEngine view whose profile keeps its cookies in the given
// folder. Every address the page requests (navigations, redirects, sub-resources) is reported. The web
// engine is loaded with the first window; when it cannot be, making a window throws the author's
// message.
class WebLoginWindow : public OpenLoginWindow
{
    Q_OBJECT

public:
    explicit WebLoginWindow(const Spec &spec, QObject *parent = nullptr);
    ~WebLoginWindow() override;

    void load(const QUrl &url) override;
    void close() override;

    QWidget *window() const;

private:
    std::unique_ptr<WebLoginView> _view;
};
