#include "web_login_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <functional>

namespace {

// The top-level window; tells when it has closed, whoever closed it.
class LoginFrame : public QWidget
{
public:
    explicit LoginFrame(std::function<void()> onClosed)
        : _onClosed(std::move(onClosed))
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        // The program ends with its main window, whether or not a sign-in window is still open.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && _onClosed)
            _onClosed();
    }

private:
    std::function<void()> _onClosed;
};

// Reports every request of the page, redirects included.
class RequestReporter : public QWebEngineUrlRequestInterceptor
{
public:
    RequestReporter(std::function<void(const QUrl &)> report, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , _report(std::move(report))
    { }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override { _report(info.requestUrl()); }

private:
    std::function<void(const QUrl &)> _report;
};

// Reports every navigation the page is about to make, redirects included.
class ReportingPage : public QWebEnginePage
{
public:
    ReportingPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> report, QObject *parent)
        : QWebEnginePage(profile, parent)
        , _report(std::move(report))
    { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        _report(url);
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    std::function<void(const QUrl &)> _report;
};

} // namespace

QWebEngineProfile *WebLoginWindow::profileFor(const QString &folder)
{
    // A profile stays for the process: the web engine keeps its storage open until the end.
    static QHash<QString, QPointer<QWebEngineProfile>> profiles;
    QPointer<QWebEngineProfile> &profile = profiles[folder];
    if (!profile) {
        QDir().mkpath(folder);
        profile = new QWebEngineProfile(QStringLiteral("corvane-login"), QCoreApplication::instance());
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    }
    return profile;
}

WebLoginWindow::WebLoginWindow(const Spec &spec, QObject *parent)
    : OpenLoginWindow(parent)
{
    auto report = [this](const QUrl &url) {
        if (!_closed)
            emit urlRequested(url);
    };
    auto *frame = new LoginFrame([this] { windowClosed(); });
    _window = frame;
    frame->setWindowTitle(spec.title);
    frame->resize(spec.size);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new QWebEngineView(frame);
    auto *page = new ReportingPage(profileFor(spec.dataFolder), report, _view);
    page->setUrlRequestInterceptor(new RequestReporter(report, page));
    _view->setPage(page);
    layout->addWidget(_view);
    frame->show();
}

WebLoginWindow::~WebLoginWindow()
{
    _closed = true;
    // The page goes before the shared profile, with its window.
    delete _window;
}

void WebLoginWindow::load(const QUrl &url)
{
    if (_view && !_closed)
        _view->load(url);
}

void WebLoginWindow::close()
{
    if (_closed || !_window)
        return;
    _window->close();
}

void WebLoginWindow::windowClosed()
{
    if (_closed)
        return;
    _closed = true;
    if (_window)
        _window->hide();
    emit closed();
}
