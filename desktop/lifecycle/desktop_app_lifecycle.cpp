/*
 * Carries out the desktop side of the application life cycle: it fills service hooks, starts and
 * stops services at the matching steps, routes links from second starts, and asks the user about
 * lost logins and new versions. The steps extend AppLifecycle and reach other areas mostly through
 * the hooks in AppServices, which must be filled before the step that calls them. Work that can
 * wait for the home page is queued on FirstFrameGate. The dialogs are coroutines, and two flags
 * keep the login and version notices from being shown twice at once.
 */
#include "lifecycle/desktop_app_lifecycle.h"

#include "lifecycle/link_handlers.h"
#include "lifecycle/startup_recovery.h"
#include "page/base_view_model.h"
#include "platform/protocol_handler.h"
#include "platform/single_instance.h"
#include "platform/url_scheme.h"
#include "tool/app/app_services.h"
#include "tool/app/first_frame_gate.h"
#include "tool/config/app_config.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/route/route_link.h"
#include "tool/route/routes.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/confirm_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>

DesktopAppLifecycle::DesktopAppLifecycle(QStringList arguments, QObject *parent)
    : AppLifecycle(parent)
    , _arguments(std::move(arguments))
    , _protocolHandler(new ProtocolHandler(this))
{ }

// Returns the first argument that starts with the link scheme, in upper or lower case, and an
// empty string when there is none; with two links the second is ignored.
QString DesktopAppLifecycle::linkIn(const QStringList &arguments)
{
    for (const auto &argument : arguments) {
        if (argument.startsWith(QLatin1String("zerapond://"), Qt::CaseInsensitive))
            return argument;
    }
    return {};
}

// A link takes precedence: it goes to the protocol handler and no prompt appears. Only a start
// without a link is told that the program is already running.
void DesktopAppLifecycle::onSecondStart(const QStringList &arguments)
{
    const QString link = linkIn(arguments);
    if (!link.isEmpty()) {
        _protocolHandler->receive(link);
        return;
    }
    // Told once, by the prompt that waits to be read; a toast of the same text would lie over it.
    const QString text = SingleInstance::duplicateText(arguments);
    auto *prompt = new PromptDialog({QStringLiteral("重复启动"), text}, QStringLiteral("知道了"), false);
    prompt->show();
}

void DesktopAppLifecycle::addLinkListener(RouteLink *routeLink)
{
    _protocolHandler->addListener(routeLink, [routeLink](const QString &link) {
        // An exception from one link is logged here instead of passing into the protocol handler
        // that calls this listener.
        try {
            routeLink->onProtocolUrlReceived(link);
        } catch (const std::exception &error) {
            CommonLog::logError(
                QStringLiteral("RouteLink#onProtocolUrlReceived:") + QString::fromUtf8(error.what()));
        }
    });
}

// Empty button texts fall back to the defaults. The result is nullopt when the dialog closes
// without a valid value, so callers can tell that from a pressed button; showTokenInvalid takes it
// as a no.
QCoro::Task<std::optional<bool>> DesktopAppLifecycle::showConfirm(
    QString title, QString content, QString btnCancel, QString btnConfirm, bool barrierDismissible)
{
    StandardDialogOptions options;
    options.btnCancel = btnCancel.isEmpty() ? QStringLiteral("取消") : btnCancel;
    options.btnConfirm = btnConfirm.isEmpty() ? QStringLiteral("确定") : btnConfirm;
    options.barrierDismissible = barrierDismissible;
    auto *dialog = new ConfirmDialog({title, content}, options);
    const QVariant result = co_await dialog->show();
    co_return result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt;
}

QCoro::Task<std::optional<bool>> DesktopAppLifecycle::showPrompt(
    QString title, QString content, QString btn, bool barrierDismissible)
{
    auto *dialog = new PromptDialog(
        {title, content}, btn.isEmpty() ? QStringLiteral("确定") : btn, barrierDismissible);
    const QVariant result = co_await dialog->show();
    co_return result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt;
}

// A hook that is already filled is kept, so an implementation set earlier wins over these
// defaults. The network subscriber below is set without such a check.
void DesktopAppLifecycle::injectImplementation()
{
    // The frame's own services; the other areas fill their entries where the program is assembled.
    auto &services = AppServices::instance();
    if (!services.devicesInit)
        services.devicesInit = []() -> QCoro::Task<> { co_await Devices::get().init(kv()); };
    if (!services.networkListen)
        services.networkListen = [] { AppNetwork::network().listen(); };
    if (!services.networkRefresh)
        services.networkRefresh = [] { AppNetwork::network().refreshListen(); };
    BaseViewModel::setNetworkSubscriber([](QObject *context, std::function<void()> onConnected) {
        // The callback runs on each status reported as connected, not just the first, so a
        // subscriber must bear being called again.
        AppNetwork::network().addListener(context, [onConnected](const NetworkStatus &status) {
            if (status.isConnected)
                onConnected();
        });
    });
}

void DesktopAppLifecycle::registerLinkHandler(RouteLink *routeLink)
{
    routeLink->addHandler(std::make_shared<HintLinkHandler>());
    routeLink->addHandler(std::make_shared<WebLinkHandler>());
    routeLink->addHandler(std::make_shared<MemberLinkHandler>());
    routeLink->addHandler(std::make_shared<ActivityLinkHandler>());
    routeLink->addHandler(std::make_shared<SpellingLinkHandler>());
    routeLink->addHandler(std::make_shared<BookshelfLinkHandler>());
    routeLink->addHandler(std::make_shared<DataBackupLinkHandler>());
}

QCoro::Task<> DesktopAppLifecycle::onStartup()
{
    // The names are loaded on every start, not only the first: a first start that was ended early
    // may have stored "FirstStartup" before they were in. The loader does nothing once they are.
    AppServices::instance().loadRandomNames();
    // The base start-up is awaited to its end before the hotkeys are queued; if it throws, they
    // are not queued at all.
    co_await AppLifecycle::onStartup();
    // Grabbing the keys asks the X server, one round trip a key: after the first frame.
    FirstFrameGate::after(this, [] { AppServices::instance().hotkeysStart(); });
}

QCoro::Task<> DesktopAppLifecycle::onFirstStartup()
{
    const auto &services = AppServices::instance();
    // Without a ready storage and a document folder there is no path to build, so the manuscript
    // store is left as it is.
    if (storage().isReady() && storage().documentDir())
        services.enableManuscriptStore(*storage().documentDir() + QStringLiteral("/存稿"));
    co_return;
}

void DesktopAppLifecycle::onLaunch()
{
    // Takes the place of the "/" route that the launcher pushed for the splash page.
    Routes::routeReplace(QStringLiteral("/home"));
}

void DesktopAppLifecycle::onStartupFinish()
{
    AppLifecycle::onStartupFinish();
    // What start-up put right is told over the home page, after its first frame.
    FirstFrameGate::after(
        this, [] { detachLogged(StartupRecovery::run(), QStringLiteral("StartupRecovery.run")); });
}

void DesktopAppLifecycle::onMasterStatus(bool logged)
{
    AppLifecycle::onMasterStatus(logged);
    // A store of the account switched to that had to be put right.
    detachLogged(StartupRecovery::tellRecoveries(), QStringLiteral("StartupRecovery.tellRecoveries"));
}

void DesktopAppLifecycle::onMasterStartup(bool logged)
{
    AppLifecycle::onMasterStartup(logged);
    // A stay left unfinished by the last run comes back, and so does the race room of this device.
    if (logged) {
        AppServices::instance().writeRoomStartupCheck();
        AppServices::instance().spellingStartupCheck();
    }
}

void DesktopAppLifecycle::onForeground()
{
    AppLifecycle::onForeground();
    if (auto *screen = QGuiApplication::primaryScreen()) {
        const qreal ratio = screen->devicePixelRatio();
        // The ratio is compared with a tolerance, so a change from 1.25 to 1.5 is stored while a
        // mere rounding difference is not.
        if (!qFuzzyCompare(ratio, _devicePixelRatio))
            _devicePixelRatio = ratio;
    }
}

void DesktopAppLifecycle::onShutdown()
{
    const auto &services = AppServices::instance();
    services.masterShutdownService();
    services.hotkeysStop();
}

// Shows one notice according to the reason and opens the login page only if the user chose to go
// online again. An unknown reason shows nothing, and the offline button or a closed dialog leaves
// the user where they are.
QCoro::Task<> DesktopAppLifecycle::showTokenInvalid()
{
    if (_tokenInvalidShowing)
        co_return;
    _tokenInvalidShowing = true;
    // The life cycle may be destroyed while a dialog is awaited, so after the wait its members are
    // touched only if this pointer still holds.
    QPointer<DesktopAppLifecycle> self(this);
    const auto &services = AppServices::instance();
    const QString reason = services.masterInvalidReason();
    const QString offline = QStringLiteral("离线使用");
    const QString online = QStringLiteral("重新上线");
    std::optional<bool> relogin;
    if (reason == QLatin1String("deviceDeleted")) {
        // A deleted device gets a plain notice with no choice; relogin stays empty, so no login
        // page follows.
        co_await showPrompt(
            QStringLiteral("下线通知"), QStringLiteral("当前设备已被删除"), QStringLiteral("知道了"), false);
    } else if (reason == QLatin1String("countReduceLimit")) {
        relogin = co_await showConfirm(QStringLiteral("下线通知"),
            QStringLiteral("兑换的设备数过期，您已被踢出登录状态，请选择您要执行的操作"), offline, online,
            false);
    } else if (reason == QLatin1String("userLoginLimit")) {
        relogin = co_await showConfirm(QStringLiteral("下线通知"),
            QStringLiteral("有新的设备登录，您已被踢出登录状态，请选择您要执行的操作"), offline, online,
            false);
    } else if (reason == QLatin1String("expired")) {
        relogin = co_await showConfirm(QStringLiteral("登录过期"),
            QStringLiteral("当前设备的登录认证已过期，请选择您要执行的操作"), offline, online, false);
    }
    if (!self)
        co_return;
    self->_tokenInvalidShowing = false;
    if (relogin.value_or(false))
        AppServices::instance().gotoLogin();
}

// Calls made while a notice is open return at once. Pressing the button opens the given link, or
// the maker's site when the link is empty; closing the notice otherwise does nothing.
QCoro::Task<> DesktopAppLifecycle::findNewVersion(CheckUpdateInfoDto info)
{
    if (_newVersionShowing)
        co_return;
    _newVersionShowing = true;
    QPointer<DesktopAppLifecycle> self(this);
    std::exception_ptr error;
    try {
        // A forced update passes false for barrierDismissible, so force = true gives a prompt that
        // a click beside it does not close.
        const auto pressed = co_await showPrompt(
            QStringLiteral("发现新版本"), info.content, QStringLiteral("立即升级 ") + info.name, !info.force);
        if (pressed.value_or(false)) {
            if (!info.linkUrl.isEmpty()) {
                // Awaited before the link is opened, so the password is on the clipboard and has
                // been shown by the time the page asks for it.
                if (info.extra && !info.extra->isEmpty())
                    co_await checkPanPasswordDialog(*info.extra);
                co_await Routes::launchOrTell(info.linkUrl);
            } else {
                co_await Routes::launchOrTell(AppConfig::makerSiteUrl());
            }
        }
    } catch (...) {
        // Held rather than let through, so that the flag is reset first; otherwise one failed
        // launch would block later notices. It is rethrown to the awaiting caller below.
        error = std::current_exception();
    }
    if (self)
        self->_newVersionShowing = false;
    if (error)
        std::rethrow_exception(error);
}

// Expects a JSON object such as {"pwd":"ab12"}, which puts ab12 on the clipboard and shows it.
// Text that is not an object, or a pwd that is not a string, is logged; a missing or null pwd ends
// quietly. These cases return normally, so findNewVersion still opens the link.
QCoro::Task<> DesktopAppLifecycle::checkPanPasswordDialog(QString extra)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(extra.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        CommonLog::logError(QStringLiteral("DesktopAppLifecycle.checkPanPasswordDialog:")
            + (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                            : QStringLiteral("不是 JSON 对象")));
        co_return;
    }
    const QJsonValue pwd = document.object().value(QStringLiteral("pwd"));
    if (pwd.isUndefined() || pwd.isNull())
        co_return;
    if (!pwd.isString()) {
        CommonLog::logError(QStringLiteral("DesktopAppLifecycle.checkPanPasswordDialog:pwd 不是文本"));
        co_return;
    }
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(pwd.toString());
    co_await showPrompt(QStringLiteral("温馨提示"),
        QStringLiteral("网盘密码：") + pwd.toString()
            + QStringLiteral("\n已复制到剪贴板，网页打开后请把密码粘贴到输入框点确认，即可下载新版安装包！"),
        QStringLiteral("下一步"), false);
}

QCoro::Task<> DesktopAppLifecycle::registerProtocol()
{
    // Must name the same scheme that linkIn looks for, there with "://" added; changed in one
    // place only, links handed over by the system would not be recognised on a second start.
    co_await UrlScheme::registerScheme(QStringLiteral("zerapond"));
}
