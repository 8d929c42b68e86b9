#include "desktop/page/home/write/basic_container1.h"

#include "tool/theme/themes.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

BasicContainer1::BasicContainer1(
    const QString &name, bool bordered, std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
    , _bordered(bordered)
{
    // Its glyph: the first two characters of its name.
    setText(name.left(2));
    setToolTip(name);
    setAccessibleName(name);
    setFixedSize(side, side);
    setAutoRaise(true);
    if (action)
        connect(this, &QToolButton::clicked, this, std::move(action));
}

QLabel *BasicContainer1::shownTip() const
{
    return _tip && _tip->isVisible() ? _tip.data() : nullptr;
}

bool BasicContainer1::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // In place of the usual tip under the pointer.
        showTip();
        return true;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
        if (_tip)
            _tip->hide();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

void BasicContainer1::showTip()
{
    if (!_tip) {
        _tip = new QLabel(this, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
        _tip->setFont(QToolTip::font());
        _tip->setPalette(QToolTip::palette());
        _tip->setForegroundRole(QPalette::ToolTipText);
        _tip->setBackgroundRole(QPalette::ToolTipBase);
        _tip->setAutoFillBackground(true);
        _tip->setMargin(4);
    }
    _tip->setText(toolTip());
    _tip->adjustSize();
    // The label itself, not any window frame, stands 12 above.
    _tip->setGeometry(
        QRect(mapToGlobal(QPoint((width() - _tip->width()) / 2, -tipGap - _tip->height())), _tip->size()));
    _tip->show();
}

void BasicContainer1::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!_bordered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themes::colorDivider(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, so the line covers whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
