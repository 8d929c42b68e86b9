/*
 * Runs a provider's web-view login from the opened page to the user's identity. login() creates an
 * Attempt, opens its window and waits on the attempt's promise. The window's signals lead to
 * onRequested, which recognises the callback and starts runExchange with the code. Success,
 * failure, cancelling and replacement all end in finish(), where the first outcome wins. The
 * Attempt is shared by the adapter, the waiting login and the exchange, while the window's
 * handlers hold it weakly.
 */
#include "module/open/web_open_api.h"

#include "module/open/open_http.h"
#include "module/open/open_login_env.h"
#include "tool/app/completer.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

namespace {

// Either result is set and error is empty, or result is empty and error is the text that login()
// throws.
struct Outcome
{
    std::optional<LoginResult> result;
    QString error;
};

} // namespace

// One login: its window, its state, and the promise its caller waits for. Kept by the login itself
// (and by its exchanges), so events that arrive after the adapter has gone find it or nothing.
struct WebOpenApi::Attempt
{
    WebOpenApi::Provider provider;
    OpenConfig config;
    QString state;
    // Becomes null once the window has deleted itself, so a later closeWindow does nothing.
    QPointer<OpenLoginWindow> window;
    std::shared_ptr<OpenHttp> http;
    Completer<Outcome> done;
    // From the window's creation until the right callback was recognised.
    bool pending = true;
    // The outcome is decided (it reaches the waiter on the next turn of the event loop).
    bool finished = false;

    ~Attempt()
    {
        // Covers a login that ended with its window still open, as when the adapter is destroyed.
        // The handlers can no longer lock the attempt by then, so closing reports nothing.
        if (window)
            window->close();
    }
};

namespace {

using Attempt = WebOpenApi::Attempt;

// Decides the login once; the waiter resumes outside the window's signal handlers.
void finish(const std::shared_ptr<Attempt> &attempt, Outcome outcome)
{
    // Later outcomes are dropped. When destroy() has failed the login and then closes the window,
    // the cancel text from the closed handler stops here.
    if (attempt->finished)
        return;
    attempt->finished = true;
    // The lambda owns the attempt, so the promise still exists when the timer fires, even if the
    // adapter has gone.
    QTimer::singleShot(0, QCoreApplication::instance(),
        [attempt, outcome = std::move(outcome)] { attempt->done.complete(outcome); });
}

void fail(const std::shared_ptr<Attempt> &attempt, const QString &text)
{
    finish(attempt, Outcome {std::nullopt, text});
}

void closeWindow(const std::shared_ptr<Attempt> &attempt)
{
    if (attempt->window)
        attempt->window->close();
}

QCoro::Task<> runExchange(std::shared_ptr<Attempt> attempt, QString code)
{
    const QString callback = attempt->config.callbackAddress(attempt->provider.callbackPath);
    std::optional<LoginResult> result;
    QString error;
    // Failures must become an outcome here: this task runs detached, so an exception leaving it
    // would not reach login(), which would go on waiting.
    try {
        auto exchanging = attempt->provider.exchange(attempt->http, attempt->config, code, callback);
        result = co_await std::move(exchanging);
    } catch (const AppException &failure) {
        error = failure.message();
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (result)
        finish(attempt, Outcome {result, QString()});
    else
        fail(attempt, error);
}

void onRequested(const std::shared_ptr<Attempt> &attempt, const QUrl &url)
{
    // Once the callback is recognised, a repeated request for it is ignored, so the code is not
    // traded twice.
    if (attempt->finished || !attempt->pending)
        return;
    if (!WebOpenApi::isCallback(url, attempt->config, attempt->provider.callbackPath))
        return; // the provider's own pages
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("state"))
        || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != attempt->state) {
        // Not this login's answer: the window closes and the login ends as cancelled.
        closeWindow(attempt);
        // pending is still true, so the window's closed handler is what fails the login with the
        // cancel text.
        return;
    }
    // Cleared before the window closes; otherwise the closed handler would take the closing for
    // the user's and cancel the login.
    attempt->pending = false;
    closeWindow(attempt);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        fail(attempt, QStringLiteral("授权失败，请重试"));
        return;
    }
    detachLogged(runExchange(attempt, code), QStringLiteral("WebOpenApi.exchange"));
}

} // namespace

WebOpenApi::WebOpenApi(Provider provider, QObject *parent)
    : OpenApi(parent)
    , _provider(std::move(provider))
{ }

WebOpenApi::~WebOpenApi()
{
    if (_pending)
        fail(_pending, unfinishedText);
}

QString WebOpenApi::notConfiguredText(OpenPlatform platform)
{
    return openPlatformLabel(platform) + QStringLiteral("登录未配置");
}

QString WebOpenApi::newState()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString state;
    // Each word is padded to eight hex digits, so 0x1f gives "0000001f" and the four words always
    // make 32 characters.
    for (quint32 word : words)
        state += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return state;
}

bool WebOpenApi::isCallback(const QUrl &url, const OpenConfig &config, const QString &callbackPath)
{
    const QUrl app(config.appHost.trimmed());
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || app.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    // An empty app host is refused first, since two empty hosts would compare equal. A missing
    // port counts as 443, so an address with ":443" matches one without.
    if (app.host().isEmpty() || url.host().compare(app.host(), Qt::CaseInsensitive) != 0
        || url.port(443) != app.port(443))
        return false;
    return url.path().startsWith(callbackPath);
}

QCoro::Task<LoginResult> WebOpenApi::login()
{
    OpenLoginEnv &env = OpenLoginEnv::current();
    const OpenConfig config = env.config();
    // Checked before the running attempt is touched, so a platform without configuration does not
    // end a login in progress.
    if (!config.isConfigured(_provider.platform))
        throw AppException(notConfiguredText(_provider.platform));
    // An adapter has one login at a time: a new call ends the previous one as unfinished. If that
    // one is already decided, this does nothing.
    if (_pending)
        fail(_pending, unfinishedText);
    auto attempt = std::make_shared<Attempt>();
    attempt->provider = _provider;
    attempt->config = config;
    attempt->state = newState();
    attempt->http = std::make_shared<OpenHttp>();
    _pending = attempt;

    std::unique_ptr<OpenLoginWindow> made
        = env.createWindow(OpenLoginWindow::Spec {_provider.title, _provider.size, env.webviewPath()});
    // From here the window owns itself and is deleted through deleteLater in the closed handler,
    // not in the middle of its own signal.
    OpenLoginWindow *window = made.release();
    attempt->window = window;
    // A strong reference in the handlers would keep the attempt alive as long as the window, and
    // ~Attempt could not close it.
    std::weak_ptr<Attempt> weak = attempt;
    connect(window, &OpenLoginWindow::closed, window, [weak, window] {
        window->deleteLater();
        if (auto current = weak.lock()) {
            if (current->pending)
                fail(current, current->provider.cancelText);
        }
    });
    connect(window, &OpenLoginWindow::urlRequested, window, [weak](const QUrl &url) {
        if (auto current = weak.lock())
            onRequested(current, url);
    });
    const QString callback = config.callbackAddress(_provider.callbackPath);
    // Loaded only after both signals are connected, so no request or closing is missed.
    window->load(_provider.authorizeUrl(config, attempt->state, callback));

    // The adapter may be destroyed during this wait, so the code after it must use only locals,
    // not members.
    const Outcome outcome = co_await attempt->done;
    if (!outcome.result)
        throw AppException(outcome.error);
    co_return *outcome.result;
}

QCoro::Task<> WebOpenApi::destroy()
{
    if (_pending) {
        std::shared_ptr<Attempt> attempt = std::move(_pending);
        _pending.reset();
        // Failing comes before closing, so the caller gets the unfinished text and not the cancel
        // text.
        fail(attempt, unfinishedText);
        closeWindow(attempt);
    }
    co_return;
}
