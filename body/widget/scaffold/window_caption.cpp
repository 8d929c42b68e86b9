/*
 * Builds the strip that carries the window buttons on top of the drag area. A CaptionButton turns
 * a left press and release into its clicked signal, and WindowCaption answers by acting on the
 * top-level window. The buttons accept press, release and double click, which would otherwise
 * travel up to the caption. minimize and close do nothing while WindowChrome::inRooming holds.
 */
#include "widget/scaffold/window_caption.h"

#include "tool/theme/themes.h"
#include "widget/scaffold/window_chrome.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

WindowCaption::WindowCaption(int height, bool hideButtons, QWidget *parent)
    : AppDragToMoveArea(parent)
{
    setFixedHeight(height);
    // Without buttons the three pointers stay null, so users of the getters must expect that.
    if (hideButtons)
        return;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    _minimize = new CaptionButton(CaptionButton::Minimize, this);
    _maximize = new CaptionButton(CaptionButton::Maximize, this);
    _close = new CaptionButton(CaptionButton::Close, this);
    for (auto *button : {_minimize, _maximize, _close})
        layout->addWidget(button);
    connect(_minimize, &CaptionButton::clicked, this, [this] { minimize(this); });
    connect(_maximize, &CaptionButton::clicked, this, [this] { toggleMaximize(this); });
    connect(_close, &CaptionButton::clicked, this, [this] { close(this); });
}

void WindowCaption::minimize(QWidget *widget)
{
    if (WindowChrome::inRooming())
        return;
    // Any widget will do as the argument, as its top-level window is the one changed; a window
    // already minimised is restored instead.
    QWidget *window = widget->window();
    if (window->isMinimized())
        window->showNormal();
    else
        window->showMinimized();
}

void WindowCaption::close(QWidget *widget)
{
    if (WindowChrome::inRooming())
        return;
    // The window's close handling runs the close sequence.
    widget->window()->close();
}

CaptionButton::CaptionButton(Kind kind, QWidget *parent)
    : QWidget(parent)
    , _kind(kind)
{
    setFixedSize(46, 32);
    setAttribute(Qt::WA_Hover);
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No hover fill is drawn while the window actions are refused.
    if (_hovered && !WindowChrome::inRooming())
        painter.fillRect(rect(), _kind == Close ? QColor(0xE8, 0x11, 0x23) : themes::colorIconSilence());
    QColor pen = (_hovered && _kind == Close) ? QColor(Qt::white) : themes::colorIconActivate();
    painter.setPen(QPen(pen, 1.2));
    // The glyphs reach 5 from this centre: in a button of 46 by 32 it is (23, 16), so the Minimize
    // line runs from x = 18 to 28.
    const QPointF c = QRectF(rect()).center();
    switch (_kind) {
    case Minimize:
        painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        break;
    case Maximize:
        // A maximised window shows a front square of 8 and, offset by 2 up and right, the top and
        // right edges of a second one behind it.
        if (window()->isMaximized()) {
            painter.drawRect(QRectF(c.x() - 5, c.y() - 3, 8, 8));
            painter.drawLine(QPointF(c.x() - 3, c.y() - 5), QPointF(c.x() + 5, c.y() - 5));
            painter.drawLine(QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 3));
        } else {
            painter.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
        }
        break;
    case Close:
        painter.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        painter.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() + 5, c.y() - 5));
        break;
    }
}

void CaptionButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CaptionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The pressed button receives the release even when the pointer has left it, so the rectangle
    // check lets the user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

// The release that follows still emits clicked, so a double click counts as two clicks.
void CaptionButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a button is not a double click on the caption.
    event->accept();
}

void CaptionButton::enterEvent(QEnterEvent *)
{
    _hovered = true;
    update();
}

void CaptionButton::leaveEvent(QEvent *)
{
    _hovered = false;
    update();
}
