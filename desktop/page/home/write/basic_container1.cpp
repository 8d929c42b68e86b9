#include "desktop/page/home/write/basic_container1.h"

#include "tool/theme/themes.h"
#include "widget/icon/icon_font.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

BasicContainer1::BasicContainer1(
    const QString &name, uint glyph, bool bordered, std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
    , _glyph(glyph)
    , _bordered(bordered)
{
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
    QPainter painter(this);
    // Read at each paint, so the glyph follows a change of theme; dimmed while the tool is off.
    QColor colour = themes::colorIconActivate();
    if (!isEnabled())
        colour = themes::colorIconInactivate();
    GlyphIcon::paintGlyph(painter,
        QRectF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize), _glyph, colour);
    if (!_bordered)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themes::colorDivider(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, so the line covers whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
