#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

// A sign-in window of the library corvane_webview_part: a window of its own (not maximised, at no
// saved place) with a Qt WebEngine view whose profile keeps its cookies in the given folder. It
// reports every address its page requests (navigations, redirects, sub-resources) and its closing,
// whoever closed it. Deleting it deletes its window.
class WebLoginView
{
public:
    struct Spec
    {
        QString title;
        QSize size;
        QString dataFolder;
        std::function<void(const QUrl &)> urlRequested;
        // Once, when the window has closed.
        std::function<void()> closed;
    };

    virtual ~WebLoginView() = default;

    virtual QWidget *window() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void close() = 0;
};

// The entry object of corvane_webview_part.
class WebLoginPart
{
public:
    // The window, shown.
    virtual std::unique_ptr<WebLoginView> open(WebLoginView::Spec spec) = 0;

protected:
    ~WebLoginPart() = default;
};
