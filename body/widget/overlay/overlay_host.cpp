/*
 * Keeps three kinds of widget above the root's other children: added layers at the bottom, then
 * the loading mask with its spinner, then the toast. Constructing a host makes it the current
 * instance, subscribes it to toast requests and sets it as the waiting indicator. The order on
 * screen comes from raiseAll(), which runs when a layer is added, when the mask is shown and, one
 * event-loop turn later, when the root gains a child. An event filter on the root refits the
 * layers and recentres the rest when its size changes.
 */
#include "widget/overlay/overlay_host.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

QPointer<OverlayHost> &current()
{
    // The QPointer turns null by itself when the host is destroyed; the static beside it
    // registers, on the first call, a callback that clears the pointer as well.
    static QPointer<OverlayHost> host;
    static const GlobalSlate::Member joined("OverlayHost", [] { host = nullptr; });
    return host;
}

} // namespace

OverlayHost::OverlayHost(QWidget *root)
    : QObject(root)
    , _root(root)
{
    current() = this;
    _toast = new QLabel(root);
    _toast->setObjectName(QStringLiteral("toast"));
    // Plain text shows any markup in a message literally, and the mouse attribute lets clicks pass
    // to the widget under the toast.
    _toast->setTextFormat(Qt::PlainText);
    _toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    _toast->setAlignment(Qt::AlignCenter);
    _toast->setWordWrap(true);
    _toast->hide();
    // A toast on screen takes the new theme's look too.
    ThemeProvider::follow(_toast, [toast = _toast] {
        const TextStyle style = themes::button();
        toast->setFont(style.font());
        toast->setStyleSheet(
            QStringLiteral("QLabel#toast { color: %1; background: rgba(0,0,0,153); border-radius: 10px;"
                           " padding: 10px 18px; }")
                .arg(style.color.name(QColor::HexArgb)));
    });

    _loadingMask = new QWidget(root);
    _loadingMask->setObjectName(QStringLiteral("loadingMask"));
    _loadingMask->hide();
    _waiting = new WaitingWidget(_loadingMask);

    root->installEventFilter(this);
    connect(Toasts::instance(), &Toasts::toastRequested, this,
        [this](const QString &text, Toasts::Kind, int durationMs) { showToast(text, durationMs); });
    WaitingDialogHumanize::setIndicator(this);
}

OverlayHost::~OverlayHost()
{
    WaitingDialogHumanize::setIndicator(nullptr);
    // A newer host may have taken the place already; its pointer has to survive the end of an
    // older one.
    if (current() == this)
        current() = nullptr;
}

OverlayHost *OverlayHost::instance()
{
    return current();
}

void OverlayHost::showToast(const QString &text, int durationMs)
{
    _toast->setText(text);
    // The width limit must be set before adjustSize(), and placeToast() needs the final size. A
    // root 1000 wide allows 920, one 250 wide still allows 200.
    _toast->setMaximumWidth(qMax(200, _root->width() - 80));
    _toast->adjustSize();
    placeToast();
    _toast->show();
    _toast->raise();

    // Setting a new effect deletes the previous one, and the fade is a child of its effect, so a
    // fade still running for the last toast ends with it.
    auto *effect = new QGraphicsOpacityEffect(_toast);
    _toast->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(Toasts::fadeInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    // Each toast takes a new number, and its timer hides the label only while that number is the
    // latest. If toast 2 replaces toast 1, the timer of toast 1 finds 2 and leaves the label
    // alone.
    const int generation = ++_toastGeneration;
    QTimer::singleShot(Toasts::fadeInMs + durationMs, this, [this, generation] {
        if (generation == _toastGeneration)
            _toast->hide();
    });
}

QString OverlayHost::toastText() const
{
    return _toast->text();
}

bool OverlayHost::toastVisible() const
{
    return _toast->isVisible();
}

void OverlayHost::placeToast()
{
    _toast->move((_root->width() - _toast->width()) / 2, (_root->height() - _toast->height()) / 2);
}

void OverlayHost::showLoading()
{
    // The mask gets its size first because the spinner is centred within it. Calling this while
    // the mask is already up just lays it out again, which redraw() and the resize handling rely
    // on.
    _loadingMask->setGeometry(_root->rect());
    _waiting->setMessage(WaitingDialogHumanize::currentMessage());
    _waiting->adjustSize();
    _waiting->move(
        (_loadingMask->width() - _waiting->width()) / 2, (_loadingMask->height() - _waiting->height()) / 2);
    _loadingMask->show();
    raiseAll();
}

void OverlayHost::dismissLoading()
{
    _loadingMask->hide();
}

void OverlayHost::redraw()
{
    _waiting->setMessage(WaitingDialogHumanize::currentMessage());
    // A hidden mask only takes the new message; calling showLoading() here would put it on screen.
    if (_loadingMask->isVisible())
        showLoading();
}

bool OverlayHost::loadingVisible() const
{
    return _loadingMask->isVisible();
}

void OverlayHost::addLayer(QWidget *layer)
{
    layer->setParent(_root);
    layer->setGeometry(_root->rect());
    _layers.append(layer);
    // Moving a widget to a new parent hides it, so it has to be shown again.
    layer->show();
    raiseAll();
}

void OverlayHost::removeLayer(QWidget *layer)
{
    // The layer is only forgotten here: it is neither hidden nor deleted and stays a child of the
    // root. Entries whose widget has been destroyed are dropped as well.
    _layers.removeAll(layer);
    _layers.removeAll(nullptr);
}

void OverlayHost::raiseAll()
{
    // Whatever is raised last lies on top, so later layers cover earlier ones, and the mask and
    // then the toast cover them all.
    for (const auto &layer : std::as_const(_layers)) {
        if (layer)
            layer->raise();
    }
    if (_loadingMask->isVisible())
        _loadingMask->raise();
    if (_toast->isVisible())
        _toast->raise();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _root) {
        if (event->type() == QEvent::Resize) {
            for (const auto &layer : std::as_const(_layers)) {
                if (layer)
                    layer->setGeometry(_root->rect());
            }
            if (_loadingMask->isVisible())
                showLoading();
            placeToast();
        } else if (event->type() == QEvent::ChildAdded) {
            // A route widget was added: keep the overlay on top once it is shown.
            QTimer::singleShot(0, this, [this] { raiseAll(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

WaitingWidget::WaitingWidget(QWidget *parent)
    : QWidget(parent)
{ }

void WaitingWidget::setMessage(const std::optional<QString> &message)
{
    _message = message;
    updateGeometry();
    update();
}

QSize WaitingWidget::sizeHint() const
{
    int width = 36 + 70;
    int height = 36 + 70;
    if (_message && !_message->isEmpty()) {
        const QFontMetrics metrics(themes::headline6().font());
        // The ring is 36 wide with 35 of padding on each side, 106 in all. A message 200 wide
        // gives 270, one 40 wide gives 80 + 70 = 150. With a 20 high font the height is 106 + 35 +
        // 20 = 161; paintEvent() starts the text at 106, which leaves 35 below it.
        width = qMax(80, qMax(36, metrics.horizontalAdvance(*_message))) + 70;
        height += 35 + metrics.height();
    }
    return QSize(width, height);
}

void WaitingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(box, themes::colorBackground());
    const QRectF ring((width() - 36) / 2.0, 35, 36, 36);
    painter.setPen(QPen(themes::colorPrimary(), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign makes
    // the ring turn clockwise. The inset of 2 is half the pen width and keeps the stroke inside
    // the 36 pixel square.
    painter.drawArc(ring.adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
    if (_message && !_message->isEmpty()) {
        painter.setFont(themes::headline6().font());
        painter.setPen(themes::headline6().color);
        painter.drawText(QRect(0, 35 + 36 + 35, width(), height() - 35 - 36 - 35),
            Qt::AlignHCenter | Qt::AlignTop, *_message);
    }
}

void WaitingWidget::timerEvent(QTimerEvent *)
{
    // At 12 degrees every 33 ms a full turn takes 30 ticks, about one second.
    _angle = (_angle + 12) % 360;
    update();
}

void WaitingWidget::showEvent(QShowEvent *)
{
    // The timer runs only between show and hide; an id of 0 means none is running, which keeps a
    // second show from starting another.
    if (!_timer)
        _timer = startTimer(33);
}

void WaitingWidget::hideEvent(QHideEvent *)
{
    if (_timer)
        killTimer(_timer);
    _timer = 0;
}
