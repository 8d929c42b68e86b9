/*
 * Shows dialogs over the program and carries their result back to the caller. open() builds the
 * panel, wraps it in a DialogLayer that paints the barrier and places the panel, and puts that
 * layer either into the overlay host or onto the root navigator as a popup route. The layer
 * animates the panel in when first shown and passes barrier clicks and Escape back to the dialog.
 * Closing by dismiss() or the barrier runs through finish(), which returns the focus, leaves
 * fading pictures behind and completes the result.
 */
#include "widget/dialog/base_dialog.h"

#include "tool/route/route.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/theme/themes.h"
#include "widget/overlay/overlay_host.h"
#include "widget/scaffold/app_drag_to_move_area.h"
#include "widget/scaffold/window_chrome.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

BaseDialog::BaseDialog(DialogOptions options, QWidget *parent)
    : BaseState(parent)
    , _options(options)
{
    setFocusPolicy(Qt::StrongFocus);
}

// An overlay dialog destroyed while open still completes, with a null result, so a caller awaiting
// it is not left hanging. After finish() the completer is already reset and nothing happens here.
BaseDialog::~BaseDialog()
{
    if (_overlayResult)
        _overlayResult->complete(QVariant());
}

QColor BaseDialog::dialogBackgroundColor() const
{
    return themes::colorBackground();
}

// Runs at the first open() and not in the constructor, because createChild() is overridden by
// subclasses and a virtual call from the base constructor would not reach them.
void BaseDialog::buildPanel()
{
    if (_built)
        return;
    _built = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (QWidget *child = createChild())
        layout->addWidget(child);
    setMinimumWidth(_options.minWidth.value_or(defaultMinWidth));
    // The minimum wins over a smaller maximum: with a minimum of 400 and a maximum of 300 the
    // panel is fixed at 400.
    if (_options.maxWidth)
        setMaximumWidth(qMax(*_options.maxWidth, minimumWidth()));
    if (dialogBackgroundColor().alpha() > 0) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor::fromRgba(0x33000000));
        shadow->setOffset(0, 8);
        shadow->setBlurRadius(40);
        setGraphicsEffect(shadow);
    }
}

Completer<QVariant> BaseDialog::open()
{
    buildPanel();
    _open = true;
    // Noted before setFocus() below moves the focus into the dialog; returnFocus() gives it back
    // on closing.
    _focusBefore = QApplication::focusWidget();
    if (_options.useOverlay) {
        // One copy stays here for finish() or the destructor to complete, the other goes to the
        // caller.
        _overlayResult = Completer<QVariant>();
        auto completion = *_overlayResult;
        _layer = new DialogLayer(this, false);
        if (auto *host = OverlayHost::instance())
            host->addLayer(_layer);
        start();
        setFocus();
        return completion;
    }
    RouteNavigator *navigator = Routes::root();
    _layer = new DialogLayer(this, WindowChrome::enabled());
    if (!navigator) {
        // No window to show in: the dialog closes at once without a result.
        Completer<QVariant> none;
        none.complete(QVariant());
        // The dialog is by now a child of the layer, so this deletes the dialog as well;
        // deleteLater keeps it alive until control is back in the event loop.
        _layer->deleteLater();
        _open = false;
        return none;
    }
    auto *route = new Route(QString(), QVariant(), RouteKind::Popup);
    route->setView(_layer);
    // A back request is refused under the same option that makes the barrier ignore clicks.
    route->setPopGuard([this] { return _options.barrierDismissible; });
    // The route can also end without finish(), through the navigator; clearing _open then turns a
    // later dismiss() into a no-op.
    connect(route, &Route::finished, this, [this] { _open = false; });
    _route = route;
    auto completion = route->completion();
    navigator->pushRoute(route);
    start();
    setFocus();
    return completion;
}

QCoro::Task<QVariant> BaseDialog::show()
{
    // The completion lives in the coroutine, so nothing of the dialog is touched after the wait,
    // when it may already be deleted.
    auto completion = open();
    co_return co_await completion;
}

// Does nothing on a dialog that is not open, and then afterDismiss is not run either.
void BaseDialog::dismiss(const QVariant &result, std::function<void()> afterDismiss)
{
    if (!_open)
        return;
    finish(result);
    if (!afterDismiss)
        return;
    if (_options.useOverlay)
        afterDismiss();
    else
        QTimer::singleShot(
            _options.transitionDurationMs, QCoreApplication::instance(), std::move(afterDismiss));
}

// Acts only while the focus is inside the layer, so a focus that has already moved elsewhere is
// left alone. The earlier widget gets it back if it is visible, in the same window and outside the
// layer; otherwise the focus is cleared.
void BaseDialog::returnFocus()
{
    QWidget *focus = window()->focusWidget();
    if (!_layer || !focus || !(focus == _layer || _layer->isAncestorOf(focus)))
        return;
    if (_focusBefore && _focusBefore->isVisible() && _focusBefore->window() == window()
        && !_layer->isAncestorOf(_focusBefore))
        _focusBefore->setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
}

void BaseDialog::finish(const QVariant &result)
{
    // Cleared first, so a dismiss() called while closing finds the dialog closed and returns.
    _open = false;
    // Has to come before the layer is hidden, since Qt moves the focus on by itself when a focused
    // widget hides.
    returnFocus();
    if (_layer)
        _layer->animateOut();
    if (_options.useOverlay) {
        auto *host = OverlayHost::instance();
        if (host && _layer)
            host->removeLayer(_layer);
        if (_layer) {
            _layer->hide();
            // Deferred, because the call often comes from a button inside the dialog, and
            // dismiss() still reads the options afterwards.
            _layer->deleteLater();
        }
        // Taken out of the member before completing, so code that runs on completion, or the
        // destructor, cannot complete it a second time.
        auto completion = _overlayResult;
        _overlayResult.reset();
        if (completion)
            completion->complete(result);
        if (host)
            emit host->overlayDialogClosed();
        return;
    }
    // Closed by its own buttons: not subject to the back-request refusal.
    if (_route) {
        if (auto *navigator = qobject_cast<RouteNavigator *>(_route->parent()))
            navigator->remove(_route, result);
    }
}

void BaseDialog::back(const QVariant &result, std::optional<bool> closePage, bool finishPage)
{
    if (!closePage) {
        dismiss(result);
        return;
    }
    Routes::routeBack(result, std::nullopt, true, true);
}

// Shared by barrier clicks and Escape; the caller gets a null result.
void BaseDialog::requestDismissFromBarrier()
{
    if (_open && _options.barrierDismissible)
        finish(QVariant());
}

void BaseDialog::paintEvent(QPaintEvent *)
{
    const QColor color = dialogBackgroundColor();
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), _options.borderRadius, _options.borderRadius);
    painter.fillPath(path, color);
}

// Returns true even when the dialog refuses to close.
bool BaseDialog::escape()
{
    requestDismissFromBarrier();
    return true;
}

DialogLayer::DialogLayer(BaseDialog *dialog, bool dragStrip, QWidget *parent)
    : QWidget(parent)
    , _dialog(dialog)
{
    // The layer owns the dialog from here on: deleting the layer deletes both.
    dialog->setParent(this);
    if (dragStrip) {
        _dragStrip = new AppDragToMoveArea(this);
        _dragStrip->setObjectName(QStringLiteral("dialogDragStrip"));
    }
    setFocusPolicy(Qt::StrongFocus);
}

void DialogLayer::placePanel()
{
    if (!_dialog)
        return;
    const QRect area = rect();
    QSize size = _dialog->sizeHint().expandedTo(_dialog->minimumSizeHint());
    // The panel keeps its wanted width within its limits and the window: wanted 500 with limits
    // 280 and 400 in a 1000 px area gives 400.
    size.setWidth(qBound(_dialog->minimumWidth(), size.width(), qMin(_dialog->maximumWidth(), area.width())));
    // Has to follow the width, since the height of wrapped content depends on the final width.
    if (_dialog->hasHeightForWidth())
        size.setHeight(_dialog->heightForWidth(size.width()));
    const Qt::Alignment align = _dialog->options().alignment;
    // Aligned to the left or right edge without top or bottom, the panel takes the full height:
    // 320 px wide at the right of a 1000 x 700 area, it lies at x 680, 700 high.
    const bool sidePanel = align != Qt::AlignCenter && (align & (Qt::AlignLeft | Qt::AlignRight))
        && !(align & (Qt::AlignTop | Qt::AlignBottom));
    if (sidePanel)
        size.setHeight(area.height());
    size.setHeight(qMin(size.height(), area.height()));
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, align, size, area);
    _dialog->setGeometry(placed);
    if (_dragStrip) {
        _dragStrip->setGeometry(0, 0, width(), 32);
        // Raised so that it lies above a panel that reaches the top edge.
        _dragStrip->raise();
    }
}

namespace {

QEasingCurve standardCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// A picture that fades out over the given time and then deletes itself.
void fadeOut(QWidget *ghost, int duration)
{
    auto *effect = new QGraphicsOpacityEffect(ghost);
    effect->setOpacity(1);
    ghost->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", ghost);
    fade->setDuration(duration);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(standardCurve());
    // Deletes the picture with its effect and animation, which are its children. It hangs on the
    // layer's parent, so it outlives the layer.
    QObject::connect(fade, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QLabel *ghostOf(QWidget *parent, const QPixmap &picture, const QRect &geometry)
{
    auto *ghost = new QLabel(parent);
    ghost->setObjectName(QStringLiteral("dialogExit"));
    // Clicks during the exit pass through the picture to what lies below.
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(picture);
    ghost->setGeometry(geometry);
    ghost->show();
    ghost->raise();
    return ghost;
}

} // namespace

void DialogLayer::animateOut()
{
    QWidget *parent = parentWidget();
    if (!_dialog || !parent || !isVisible() || width() <= 0 || height() <= 0)
        return;
    const int duration = _dialog->options().transitionDurationMs;
    const Qt::Alignment align = _dialog->options().alignment;
    // A centred dialog needs one picture: barrier and panel fade together.
    if (align == Qt::AlignCenter) {
        fadeOut(ghostOf(parent, grab(), geometry()), duration);
        return;
    }
    // The barrier fades while the panel slides back the way it came.
    const QPixmap panel = _dialog->grab();
    const QRect panelRect(mapTo(parent, _dialog->pos()), _dialog->size());
    if (_dragStrip)
        _dragStrip->hide();
    // With the panel and strip hidden, the next grab holds just the barrier; the panel's own
    // picture had to be taken before.
    _dialog->hide();
    fadeOut(ghostOf(parent, grab(), geometry()), duration);
    // The panel leaves by its own size: a right panel 320 px wide at x 680 slides to 1000. Top and
    // bottom are tested first, so they win over left and right for a panel in a corner.
    QPoint end = panelRect.topLeft();
    if (align & Qt::AlignBottom)
        end.ry() += panelRect.height();
    else if (align & Qt::AlignTop)
        end.ry() -= panelRect.height();
    else if (align & Qt::AlignLeft)
        end.rx() -= panelRect.width();
    else if (align & Qt::AlignRight)
        end.rx() += panelRect.width();
    // Made after the barrier's picture, so raise() puts it on top.
    QLabel *moving = ghostOf(parent, panel, panelRect);
    auto *slide = new QPropertyAnimation(moving, "pos", moving);
    slide->setDuration(duration);
    slide->setStartValue(panelRect.topLeft());
    slide->setEndValue(end);
    slide->setEasingCurve(standardCurve());
    QObject::connect(slide, &QPropertyAnimation::finished, moving, &QObject::deleteLater);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void DialogLayer::paintEvent(QPaintEvent *)
{
    if (!_dialog)
        return;
    QPainter painter(this);
    painter.fillRect(
        rect(), _dialog->options().barrierColor.value_or(QColor::fromRgba(BaseDialog::defaultBarrier)));
}

void DialogLayer::mousePressEvent(QMouseEvent *event)
{
    // A press inside the panel that no child accepted also arrives here, hence the test of the
    // position.
    if (_dialog && !_dialog->geometry().contains(event->position().toPoint()))
        _dialog->requestDismissFromBarrier();
    // Accepted in either case, so the page behind the barrier does not get the click.
    event->accept();
}

void DialogLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void DialogLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && _dialog) {
        _dialog->requestDismissFromBarrier();
        // Escape is used up even if the dialog stays open, so it does not reach anything further
        // out.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogLayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show animates; a layer that is hidden and shown again appears at once.
    if (_entered)
        return;
    _entered = true;
    animateIn();
}

void DialogLayer::animateIn()
{
    if (!_dialog)
        return;
    // The slide ends at the panel's current position, so the panel has to be placed before that is
    // read.
    placePanel();
    const int duration = _dialog->options().transitionDurationMs;
    const Qt::Alignment align = _dialog->options().alignment;
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    if (align == Qt::AlignCenter) {
        auto *effect = new QGraphicsOpacityEffect(this);
        // Starts invisible, so the dialog does not flash at full strength before the animation's
        // first step.
        effect->setOpacity(0);
        setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", this);
        fade->setDuration(duration);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(curve);
        // Removing the effect deletes it and lets the layer paint directly again.
        connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    const QPoint end = _dialog->pos();
    QPoint start = end;
    const bool vertical = align & (Qt::AlignTop | Qt::AlignBottom);
    // Starts one panel size outside its place: a bottom panel 300 px high starts 300 px lower.
    // This mirrors the way out in animateOut().
    if (vertical)
        start.ry() += (align & Qt::AlignBottom) ? _dialog->height() : -_dialog->height();
    else if (align & Qt::AlignLeft)
        start.rx() -= _dialog->width();
    else if (align & Qt::AlignRight)
        start.rx() += _dialog->width();
    else
        return;
    auto *slide = new QPropertyAnimation(_dialog.data(), "pos", this);
    slide->setDuration(duration);
    slide->setStartValue(start);
    slide->setEndValue(end);
    slide->setEasingCurve(curve);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
