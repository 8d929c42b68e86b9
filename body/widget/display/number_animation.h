#pragma once

#include "tool/theme/text_style.h"

#include <QLabel>
#include <QPointer>

class QVariantAnimation;

// A number that counts to its new value: the value shown is cut to an integer and followed by the
// suffix. A change of more than 1 counts over the duration; a change of 1 or less shows at once.
class NumberAnimation : public QLabel
{
    Q_OBJECT

public:
    NumberAnimation(QString suffix, int target, int start, TextStyle style, int durationMs = 1000,
        QWidget *parent = nullptr);

    // A new target: counts from the value shown. The same target again changes nothing.
    void setTarget(int target);
    int target() const { return _target; }
    // Another suffix, shown at once after the value.
    void setSuffix(const QString &suffix);
    double currentValue() const { return _value; }
    QVariantAnimation *animation() const { return _animation; }

private:
    void show(double value);

    QString _suffix;
    int _target;
    double _value;
    bool _started = false;
    QVariantAnimation *_animation;
};
