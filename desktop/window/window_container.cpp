/*
 * Runs the frameless main window from its first showing to its last close. At start,
 * showWithFirstPage() places the window unseen and shows it when a page is complete, start-up
 * fails or time runs out. A close request is refused in closeEvent() and handed to a coroutine,
 * which may ask the user and then calls close() again with _allowClose set. Activation and
 * minimise changes become life cycle states, and an application-wide event filter makes the edges
 * draggable. The close coroutines test a QPointer after a wait, because the window may be gone by
 * then.
 */
#include "window/window_container.h"

#include "desktop/launcher/first_frame/after_first_paint.h"
#include "desktop/tool/window/window_size.h"
#include "launcher/desktop_launcher.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "pages/splash_page.h"
#include "tool/app/app_services.h"
#include "tool/app/window_close_callbacks.h"
#include "tool/log/common_log.h"
#include "tool/route/route.h"
#include "tool/route/route_navigator.h"
#include "tool/storage/local_value_storage.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/page/page_sight.h"
#include "widget/route/navigator_view.h"
#include "widget/scaffold/window_chrome.h"
#include "window/exit_confirm_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kWindowMaximize = QStringLiteral("WindowMaximize");
constexpr int kResizeBorder = 6;

// A query nobody answers (start-up refuses that) or that fails gives the cautious answer.
QCoro::Task<bool> checkOr(Required<QCoro::Task<bool>()> check, bool failed, const char *name)
{
    if (!check) {
        CommonLog::logError(
            QStringLiteral("WindowContainer.") + QLatin1String(name) + QStringLiteral(":no answer"));
        co_return failed;
    }
    try {
        // Awaited inside the try because the task's exception surfaces at the co_await; passing
        // the task on unawaited would carry the exception past this catch.
        co_return co_await check();
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("WindowContainer.") + QLatin1String(name) + QLatin1Char(':')
            + QString::fromUtf8(error.what()));
    }
    co_return failed;
}

} // namespace

WindowContainer::WindowContainer(DesktopAppLifecycle *lifecycle, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , _lifecycle(lifecycle)
{
    setWindowTitle(QStringLiteral("墨岚创作"));
    setObjectName(QStringLiteral("mainWindow"));
    _launcher = new DesktopLauncher(lifecycle, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_launcher);
    // The filter sits on the application because the launcher fills the window without margins, so
    // mouse events at the edges go to child widgets and not to the window itself.
    qApp->installEventFilter(this);
}

WindowContainer::~WindowContainer()
{
    qApp->removeEventFilter(this);
}

void WindowContainer::restoreGeometry()
{
    const QSizeF minimum = WindowSizes::getMinimumSize();
    setMinimumSize(minimum.toSize());
    if (const std::optional<QRect> start = WindowSizes::startGeometry()) {
        // On a screen smaller than the minimum the window fits the screen instead.
        setMinimumSize(minimumSize().boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
        setGeometry(*start);
    } else {
        // Each side is raised to the minimum on its own: with a minimum of 800 by 600, a saved 700
        // by 900 becomes 800 by 900.
        resize(WindowSizes::loadWindowSize().toSize().expandedTo(minimumSize()));
    }
}

void WindowContainer::showRestored()
{
    restoreGeometry();
    showPlaced();
}

void WindowContainer::showPlaced()
{
    if (WindowSizes::loadMaximized())
        showMaximized();
    else
        show();
    activateWindow();
    raise();
}

void WindowContainer::showWithFirstPage(std::function<void()> afterFirstFrame)
{
    // While this is set bringToFront() returns at once, so a second start cannot bring up the
    // unfinished window.
    _waitingForPage = true;
    AfterFirstPaint::watch(this, std::move(afterFirstFrame), [this] { return !_waitingForPage; });
    // Placed and made now, so that its size and screen are known while the first page is built.
    restoreGeometry();
    // Asking for the id creates the native window while the widget stays hidden.
    winId();
    // Both waits end with the first of them.
    auto waits = std::make_shared<std::vector<QMetaObject::Connection>>();
    // Several signals and timers can end up here. Taking the list out first leaves nothing for a
    // second call to disconnect, and the flag stops a timer that is still pending, which no
    // disconnect reaches.
    const auto showOnce = [this, waits] {
        for (const QMetaObject::Connection &wait : std::exchange(*waits, {}))
            disconnect(wait);
        if (!_waitingForPage)
            return;
        _waitingForPage = false;
        showPlaced();
    };
    // The first page shows once it is complete (the home page's shelf has read its rows), so that the
    // first frame is the whole page; a page that takes too long shows as it is.
    const auto whenComplete = [this, waits, showOnce](Route *top) {
        PageSight *sight = PageSight::of(_launcher->view()->widgetOf(top));
        if (!sight || sight->complete()) {
            showOnce();
            return;
        }
        waits->push_back(connect(sight, &PageSight::shownChanged, this, [sight, showOnce] {
            if (sight->complete())
                showOnce();
        }));
        // Each incomplete page that comes on top starts its own timer and the earliest one wins:
        // if one page comes at 0 ms and another at 2000 ms, the window shows at 3000 ms at the
        // latest.
        QTimer::singleShot(firstPageWaitMs, this, showOnce);
    };
    waits->push_back(connect(
        _launcher->navigator(), &RouteNavigator::routingChanged, this, [whenComplete](Route *top, bool) {
            if (top && top->isPage() && top->name() != QLatin1String("/"))
                whenComplete(top);
        }));
    // The splash page is looked up once, so it has to be on top already when this method is
    // called. Its failure shows the window without waiting for another page.
    if (auto *splash = qobject_cast<SplashPage *>(_launcher->view()->topWidget()))
        waits->push_back(connect(splash, &SplashPage::failureShown, this, showOnce));
}

void WindowContainer::bringToFront()
{
    if (_waitingForPage)
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized); // a maximised window stays maximised
    show();
    raise();
    activateWindow();
}

void WindowContainer::closeEvent(QCloseEvent *event)
{
    // A close takes two events: the first is ignored and starts the sequence, the second comes
    // from closeNow() and is accepted here. Requests arriving in between are ignored without
    // starting another sequence.
    if (_allowClose) {
        event->accept();
        return;
    }
    event->ignore();
    if (!_closing)
        onWindowClose();
}

QCoro::Task<bool> WindowContainer::onWindowClose()
{
    // Refused before _closing is set, so that a later close request can still start the sequence.
    if (WindowChrome::inRooming())
        co_return false;
    _closing = true;
    QPointer<WindowContainer> self(this);
    bool closed = false;
    try {
        closed = co_await runCloseSequence();
    } catch (const std::exception &error) {
        // The window stays open, unflushed work is kept, and the next close request starts over.
        CommonLog::logError(
            QStringLiteral("WindowContainer.onWindowClose:") + QString::fromUtf8(error.what()));
    }
    // After a successful close the flag stays set. `closed` lives in the coroutine, so it can be
    // returned even when the window is gone.
    if (self && !closed)
        _closing = false;
    co_return closed;
}

QCoro::Task<bool> WindowContainer::runCloseSequence()
{
    QPointer<WindowContainer> self(this);
    // After a failed start nothing runs that could be synced or saved: the window closes at once.
    if (_lifecycle && _lifecycle->startupFailed()) {
        closeNow();
        co_return true;
    }
    co_await WindowCloseCallbacks::runAll();
    if (!self)
        co_return false;

    const auto &services = AppServices::instance();
    // A sync state that cannot be read asks as for unsynced changes, which still offers to exit.
    const bool synced = co_await checkOr(services.syncHasSynced, false, "syncHasSynced");
    if (!self)
        co_return false;
    if (synced) {
        // When everything is synced and no confirmation is wanted, this block is passed over and
        // the window closes without a question.
        if (ExitConfirmDialog::exitConfirm()) {
            const QVariant result = co_await (new ExitConfirmDialog)->show();
            if (!self)
                co_return false;
            if (!(result.isValid() && result.toBool()))
                co_return false;
        }
    } else {
        // A failed query counts as no conflict, so the dialog then offers the plain sync.
        const bool conflicted = co_await checkOr(services.syncHasConflicted, false, "syncHasConflicted");
        if (!self)
            co_return false;
        StandardDialogOptions options;
        options.btnCancel = QStringLiteral("直接退出");
        options.btnConfirm = conflicted ? QStringLiteral("解决冲突") : QStringLiteral("立即同步");
        auto *dialog = new ConfirmDialog(
            {QStringLiteral("数据未上传到云端"),
                conflicted ? QStringLiteral("本地改动的数据未同步上传到云端，请解决章节多端冲突！")
                           : QStringLiteral("本地改动的数据未同步上传到云端，是否执行云同步？")},
            options);
        const QVariant result = co_await dialog->show();
        if (!self)
            co_return false;
        // There are three outcomes: an invalid result keeps the window open and starts nothing,
        // true keeps it open and starts the sync or the conflict dialog, and false goes on to
        // closeNow().
        if (!result.isValid() || result.toBool()) {
            if (result.isValid()) {
                if (conflicted)
                    services.showSyncCloudDialog();
                else
                    services.syncShowingErrors();
            }
            co_return false;
        }
    }

    closeNow();
    co_return true;
}

void WindowContainer::closeNow()
{
    if (isMaximized())
        kv().setBool(kWindowMaximize, true);
    else
        kv().remove(kWindowMaximize);
    // Must be set before close(), which delivers the close event before it returns; with the flag
    // unset closeEvent() would ignore it.
    _allowClose = true;
    close();
    if (_lifecycle)
        _lifecycle->didChangeAppLifecycleState(AppLifecycleState::Detached);
}

void WindowContainer::onWindowFocus()
{
    update();
    // The timer belongs to the window, so nothing is reported if the window is destroyed within
    // the second.
    QTimer::singleShot(1000, this, [this] {
        if (_lifecycle)
            _lifecycle->didChangeAppLifecycleState(AppLifecycleState::Resumed);
    });
}

void WindowContainer::onWindowBlur()
{
    // With the minimise flag set, this call is handled as the return from the minimised state: the
    // flag is used up and Resumed is reported later in place of Paused.
    if (_minimized) {
        _minimized = false;
        onWindowFocus();
        return;
    }
    if (_lifecycle)
        _lifecycle->didChangeAppLifecycleState(AppLifecycleState::Paused);
}

void WindowContainer::onWindowMinimize()
{
    // Only the latest minimise may set the flag: of two that come 20 ms apart, numbered 1 and 2,
    // the first timer finds 2 and does nothing. A blur within the 50 ms still finds the flag clear
    // and reports Paused.
    const int generation = ++_minimizeGeneration;
    QTimer::singleShot(50, this, [this, generation] {
        if (generation == _minimizeGeneration)
            _minimized = true;
    });
}

void WindowContainer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            onWindowFocus();
        else
            onWindowBlur();
    } else if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        onWindowMinimize();
    }
    QWidget::changeEvent(event);
}

void WindowContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sizes set while the window is hidden, as restoreGeometry() does, are not written back to the
    // settings.
    if (isVisible() && !isMinimized())
        WindowSizes::saveWindowSize(QSizeF(size()));
}

Qt::Edges WindowContainer::edgesAt(const QPoint &globalPos) const
{
    if (isMaximized() || WindowChrome::inRooming())
        return {};
    const QRect frame = frameGeometry();
    if (!frame.contains(globalPos))
        return {};
    Qt::Edges edges;
    // Each border is six pixels wide. QRect::right() is the last pixel inside, so a frame at x 100
    // with width 800 has right() 899: 100 to 105 count as left, 894 to 899 as right. Near a corner
    // two edges are set together.
    if (globalPos.x() < frame.left() + kResizeBorder)
        edges |= Qt::LeftEdge;
    if (globalPos.x() > frame.right() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (globalPos.y() < frame.top() + kResizeBorder)
        edges |= Qt::TopEdge;
    if (globalPos.y() > frame.bottom() - kResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowContainer::eventFilter(QObject *watched, QEvent *event)
{
    // The frameless window is resized by its edges.
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole application; objects that are not widgets and
    // widgets of other windows pass untouched.
    if (!widget || widget->window() != this)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(mouse->globalPosition().toPoint());
        if (mouse->button() == Qt::LeftButton && edges && windowHandle()) {
            // The system takes over the drag from here. Returning true keeps the press from the
            // widget under the edge, which would otherwise react as to a click.
            windowHandle()->startSystemResize(edges);
            return true;
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(mouse->globalPosition().toPoint());
        // Corners are compared exactly and first, since the single-edge tests below also match
        // when a second edge is set. Child widgets without a cursor of their own show the one set
        // on the window.
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            setCursor(Qt::SizeFDiagCursor);
        else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
            setCursor(Qt::SizeBDiagCursor);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (edges & (Qt::TopEdge | Qt::BottomEdge))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
    }
    return false;
}
