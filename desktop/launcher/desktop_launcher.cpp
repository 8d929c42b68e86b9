/*
 * Builds the root widget and wires routing, theme and overlays to one PageConfig. The constructor
 * claims the process-wide slot, applies the stored theme id, makes the navigator and pushes "/",
 * then puts the view and the overlay host over it. Route changes and closed dialogs both reach
 * PageConfig::handleRoutingChange, while theme changes and refresh() both go through applyTheme.
 */
#include "launcher/desktop_launcher.h"

#include "launcher/page_table.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/page_config.h"
#include "tool/theme/theme_provider.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "widget/display/application_theme.h"
#include "widget/overlay/overlay_host.h"
#include "widget/route/navigator_view.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

namespace {

QPointer<DesktopLauncher> &launcherSlot()
{
    // A QPointer turns null when the widget is destroyed, so the constructor's check refuses a
    // second launcher only while the first one lives.
    static QPointer<DesktopLauncher> launcher;
    static const GlobalSlate::Member joined("DesktopLauncher", [] { launcher = nullptr; });
    return launcher;
}

} // namespace

DesktopLauncher::DesktopLauncher(DesktopAppLifecycle *lifecycle, QWidget *parent)
    : QWidget(parent)
{
    if (launcherSlot())
        throw AppException(QStringLiteral("launcherState 只能设置一次"));
    launcherSlot() = this;
    setAppLifecycle(lifecycle);

    ThemeProvider::instance()->changeTheme(AppThemes::themeId());
    _pageConfig = new PageConfig(nullptr, this);
    _navigator = new RouteNavigator(this);
    Routes::setRoot(_navigator);
    // Connected before "/" is pushed, so that a change signalled by that first push is not lost. A
    // forward change whose top page has the same name as the previous route is skipped; going back
    // is always passed on.
    connect(_navigator, &RouteNavigator::routingChanged, this, [this](Route *top, bool back) {
        if (!top || !top->isPage())
            return;
        if (!back && top->name() == _navigator->previousName())
            return;
        _pageConfig->handleRoutingChange(top->name());
    });
    _navigator->push(QStringLiteral("/"));
    _view = new NavigatorView(_navigator, desktopPages(), std::nullopt, this);
    _overlay = new OverlayHost(this);
    connect(_overlay, &OverlayHost::overlayDialogClosed, this,
        [this] { _pageConfig->handleRoutingChange(_navigator->currentName()); });
    connect(_pageConfig, &PageConfig::nightOverlayChanged, this, [this](bool shown) {
        // Both branches test the pointer, so a repeated signal neither stacks a second layer nor
        // deletes twice. The layer is black at 109 of 255, about 43 percent, and lets the mouse
        // through to the page.
        if (shown && !_nightLayer) {
            _nightLayer = new QWidget(this);
            _nightLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
            _nightLayer->setStyleSheet(QStringLiteral("background: rgba(0,0,0,109);"));
            _nightLayer->setGeometry(rect());
            _nightLayer->show();
            // A new child widget lies on top of its siblings; without this the layer would also
            // cover the overlays already open.
            _overlay->raiseAll();
        } else if (!shown && _nightLayer) {
            delete _nightLayer;
            _nightLayer = nullptr;
        }
    });
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, &DesktopLauncher::applyTheme);
    applyTheme();
}

DesktopLauncher::~DesktopLauncher()
{
    // The navigator is a child and dies after this body, so the global pointer is cleared first,
    // unless another root has replaced it.
    if (Routes::root() == _navigator)
        Routes::setRoot(nullptr);
}

DesktopLauncher *DesktopLauncher::launcherState()
{
    return launcherSlot();
}

void DesktopLauncher::refresh()
{
    applyTheme();
}

void DesktopLauncher::applyTheme()
{
    AppThemes::rememberPlatformPalette();
    ApplicationTheme::apply();
    _pageConfig->handleThemeChange();
    // Following the platform is checked on a later turn, never inside the rebuild.
    if (AppThemes::isFollowSystem())
        QTimer::singleShot(0, this, [] { AppThemes::applySystemBrightness(); });
    update();
}

void DesktopLauncher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _view->setGeometry(rect());
    if (_nightLayer)
        _nightLayer->setGeometry(rect());
}
