/*
 * Takes a screen through one pass of its life: start() creates and prepares the view model,
 * runReady() follows on a later event-loop turn, and disposeState() ends it. The flags make each
 * step run at most once. The remaining methods serve the view model as its host, with the waiting
 * dialog, error toasts, going back and route data.
 */
#include "widget/page/base_state.h"

#include "page/view_model_registry.h"
#include "page/waiting_dialog_humanize.h"
#include "tool/route/route.h"
#include "tool/route/routes.h"
#include "tool/theme/theme_provider.h"
#include "tool/toast/toasts.h"

#include <QKeyEvent>
#include <QTimer>

BaseState::BaseState(QWidget *parent)
    : QWidget(parent)
{ }

BaseState::~BaseState()
{
    disposeState();
}

void BaseState::start()
{
    if (_started)
        return;
    // Set before createVM() so that pageData() called from there passes its first check.
    _started = true;
    _vm = createVM();
    if (_vm) {
        // A view model that already has a parent keeps it, and disposeState() deletes only one
        // whose parent is this screen.
        if (!_vm->parent())
            _vm->setParent(this);
        // Binding and registration come before initState(), so the view model can already reach
        // its host and be found there.
        _vm->bindState(this);
        ViewModelRegistry::add(vmType(), _vm);
        _vm->initState();
    }
    initState();
    applyTheme();
    QTimer::singleShot(0, this, [this] { runReady(); });
}

void BaseState::runReady()
{
    // A screen disposed before the timer fires is no longer mounted and never becomes ready.
    if (!isMounted() || _readyDone)
        return;
    _readyDone = true;
    ready();
    emit readyDone();
}

void BaseState::ready()
{
    // An override that does not call this version loses both the theme subscription and the view
    // model's ready().
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { rebuild(); });
    if (_vm)
        _vm->ready();
}

void BaseState::disposeState()
{
    if (_disposed)
        return;
    _disposed = true;
    hideWaiting();
    if (!_vm)
        return;
    _vm->dispose();
    ViewModelRegistry::remove(vmType(), _vm);
    BaseViewModel *vm = _vm;
    _vm = nullptr;
    if (vm->parent() == this)
        delete vm;
}

void BaseState::attachRoute(Route *route, std::optional<int> routeId)
{
    _route = route;
    _routeId = routeId;
    _isPage = true;
}

void BaseState::rebuild()
{
    applyTheme();
    update();
}

QCoro::Task<bool> BaseState::showWaiting(QString msg)
{
    WaitingDialogHumanize::update(msg.isEmpty() ? std::nullopt : std::optional<QString>(msg));
    if (!_waiting)
        _waiting = WaitingDialogHumanize::create();
    auto completion = _waiting->showDialog();
    co_return co_await completion;
}

void BaseState::hideWaiting()
{
    if (!_waiting)
        return;
    // The member is emptied before the dialog is hidden, so a nested call finds nothing to do,
    // while the local pointer keeps the object alive.
    auto waiting = std::move(_waiting);
    _waiting.reset();
    waiting->hideDialog();
}

void BaseState::handleError(const QString &text)
{
    Toasts::showFail(text);
}

void BaseState::back(const QVariant &result)
{
    back(result, std::nullopt, false);
}

void BaseState::back(const QVariant &result, std::optional<bool> closePage, bool finishPage)
{
    if (_isPage) {
        // Without an explicit choice, a page in a nested navigator passes false for closePage and
        // a page of the root passes true.
        Routes::routeBack(result, _routeId, closePage.value_or(!_routeId.has_value()), finishPage);
        return;
    }
    Routes::routeBack(result, std::nullopt, closePage.value_or(false), finishPage);
}

void BaseState::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored, but Escape with Shift or Ctrl goes on to the base class, as does
    // an Escape that escape() declines.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain && escape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BaseState::backAsync()
{
    QTimer::singleShot(0, this, [this] { back(QVariant()); });
}

QVariant BaseState::pageData() const
{
    if (!_started && !_route)
        throw AppException(QStringLiteral("请在 createVM() 或 initState() 里获取 pageData"));
    if (!_isPage)
        throw AppException(QStringLiteral("只有 BasePage 才能传递界面参数"));
    return Routes::getPageData(_routeId);
}
