/*
 * Counts a label from one number to another by passing each animation value through show(), which
 * keeps the exact value and writes the cut one. Since _value holds the fraction, a new target or
 * suffix can arrive in the middle of a count.
 */
#include "widget/display/number_animation.h"

#include <QPalette>
#include <QVariantAnimation>

#include <cmath>

NumberAnimation::NumberAnimation(
    QString suffix, int target, int start, TextStyle style, int durationMs, QWidget *parent)
    : QLabel(parent)
    , _suffix(std::move(suffix))
    , _target(target)
    , _value(start)
    , _animation(new QVariantAnimation(this))
{
    setTextFormat(Qt::PlainText);
    setFont(style.font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, style.color);
    setPalette(palette);
    _animation->setDuration(durationMs);
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { show(value.toDouble()); });
    show(start);
    _animation->setStartValue(double(start));
    _animation->setEndValue(double(target));
    _animation->start();
    _started = true;
}

void NumberAnimation::setTarget(int target)
{
    if (target == _target && _started)
        return;
    const double from = _value;
    _target = target;
    // A running animation ignores start(), and one left running would overwrite a value shown at
    // once.
    _animation->stop();
    _started = true;
    // From 5, a target of 6 shows at once and 7 is counted to.
    if (std::abs(target - from) > 1) {
        _animation->setStartValue(from);
        _animation->setEndValue(double(target));
        _animation->start();
    } else {
        show(target);
    }
}

void NumberAnimation::setSuffix(const QString &suffix)
{
    if (suffix == _suffix)
        return;
    _suffix = suffix;
    show(_value);
}

void NumberAnimation::show(double value)
{
    _value = value;
    // Cut towards zero: 12.9 shows as 12, and -0.5 as 0.
    setText(QString::number(qint64(std::trunc(value))) + _suffix);
}
