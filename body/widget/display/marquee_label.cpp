/*
 * Scrolls a line of text by letting a looping animation drive a pixel offset, which paintEvent
 * turns into drawing positions. A new text, a show or a font change begins the run afresh through
 * restart(). Hiding the widget stops the animation.
 */
#include "widget/display/marquee_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

MarqueeLabel::MarqueeLabel(QWidget *parent)
    : QWidget(parent)
    , _animation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _animation->setLoopCount(-1);
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _offset = value.toReal();
        update();
    });
}

void MarqueeLabel::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    restart();
}

bool MarqueeLabel::running() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

QSize MarqueeLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(_text), fontMetrics().height()};
}

void MarqueeLabel::restart()
{
    _animation->stop();
    _offset = 0;
    update();
    // A text set while the widget is hidden is started later by showEvent.
    if (_text.isEmpty() || !isVisible())
        return;
    // One round: the text and the gap pass by once.
    const int round = fontMetrics().horizontalAdvance(_text) + gap;
    _animation->setStartValue(0.0);
    _animation->setEndValue(qreal(round));
    // The duration grows with the length, so the speed stays the same: a 152-pixel text and the
    // gap make 200 pixels, which take 5000 ms.
    _animation->setDuration(round * 1000 / speed);
    _animation->start();
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    if (_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Must equal the round in restart(), or the loop would jump. At width 300 and round 200,
    // offset 0 draws at 300 (just outside), 100 and -100, and offset 200 at 100 and -100: the same
    // picture.
    const int round = fontMetrics().horizontalAdvance(_text) + gap;
    // The text enters from the right edge; its next round follows one gap behind it.
    for (qreal x = width() - _offset; x > -round; x -= round)
        painter.drawText(QRectF(x, 0, round, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
}

void MarqueeLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restart();
}

void MarqueeLabel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _animation->stop();
}

void MarqueeLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget does not count, so a press can be dragged away to cancel it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void MarqueeLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        restart();
}
