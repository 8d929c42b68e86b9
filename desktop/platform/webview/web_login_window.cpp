/*
 * Adapts the view made by the separately loaded web engine library to the sign-in window
 * interface, turning its callbacks into signals and forwarding calls to it.
 */
#include "web_login_window.h"

#include "desktop/platform/webview/part/web_login_view.h"
#include "tool/part/part_library.h"

WebLoginWindow::WebLoginWindow(const Spec &spec, QObject *parent)
    : OpenLoginWindow(parent)
{
    auto &part = PartLibrary::entry<WebLoginPart>(
        QStringLiteral("corvane_webview_part"), QStringLiteral("登录网页"));
    WebLoginView::Spec made {spec.title, spec.size, spec.dataFolder, {}, {}};
    // Both callbacks are set before open, which already shows the window. They capture this
    // object, which owns the view.
    made.urlRequested = [this](const QUrl &url) { emit urlRequested(url); };
    made.closed = [this] { emit closed(); };
    _view = part.open(std::move(made));
}

WebLoginWindow::~WebLoginWindow() = default;

QWidget *WebLoginWindow::window() const
{
    return _view->window();
}

void WebLoginWindow::load(const QUrl &url)
{
    _view->load(url);
}

void WebLoginWindow::close()
{
    _view->close();
}
