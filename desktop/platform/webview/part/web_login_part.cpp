#include "web_login_view.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QOpenGLContext>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWidget>

#include <mutex>

// QtGui's setter of the OpenGL context every context shares with (exported, declared in its private
// headers only).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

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

// The persistent profile of a folder, shared by the windows that use it (made on first use).
QWebEngineProfile *profileFor(const QString &folder)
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

class EngineLoginView : public WebLoginView
{
public:
    explicit EngineLoginView(Spec spec)
        : _spec(std::move(spec))
    {
        auto report = [this](const QUrl &url) {
            if (!_closed && _spec.urlRequested)
                _spec.urlRequested(url);
        };
        auto *frame = new LoginFrame([this] { windowClosed(); });
        _window = frame;
        frame->setWindowTitle(_spec.title);
        frame->resize(_spec.size);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        _view = new QWebEngineView(frame);
        auto *page = new ReportingPage(profileFor(_spec.dataFolder), report, _view);
        page->setUrlRequestInterceptor(new RequestReporter(report, page));
        _view->setPage(page);
        layout->addWidget(_view);
        frame->show();
    }

    ~EngineLoginView() override
    {
        _closed = true;
        // The page goes before the shared profile, with its window.
        delete _window;
    }

    QWidget *window() const override { return _window; }

    void load(const QUrl &url) override
    {
        if (_view && !_closed)
            _view->load(url);
    }

    void close() override
    {
        if (_closed || !_window)
            return;
        _window->close();
    }

private:
    void windowClosed()
    {
        if (_closed)
            return;
        _closed = true;
        if (_window)
            _window->hide();
        if (_spec.closed)
            _spec.closed();
    }

    Spec _spec;
    QPointer<QWidget> _window;
    QWebEngineView *_view = nullptr;
    bool _closed = false;
};

class EngineLoginPart final : public WebLoginPart
{
public:
    std::unique_ptr<WebLoginView> open(WebLoginView::Spec spec) override
    {
        return std::make_unique<EngineLoginView>(std::move(spec));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *corvane_part_entry()
{
    // The engine needs the OpenGL context every context shares with. Qt makes it at start only when
    // asked to before the application exists, which costs every start a GL context; this part is
    // loaded later, so it sets the context itself before the engine's first page, as Qt would. One
    // that cannot be made (no OpenGL) still serves: the engine then composes its pages in software.
    static std::once_flag shared;
    std::call_once(shared, [] {
        if (QOpenGLContext::globalShareContext())
            return;
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        context->setFormat(QSurfaceFormat::defaultFormat());
        if (!context->create())
            qInfo("web view: no OpenGL context to share; pages are composed in software");
        qt_gl_set_global_share_context(context);
        // Goes with the application: nothing may find it afterwards.
        QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    });
    static EngineLoginPart part;
    return &part;
}
