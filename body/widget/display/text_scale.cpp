/*
 * Holds one factor for the application in an object created at first use and owned by the
 * QCoreApplication.
 */
#include "widget/display/text_scale.h"

#include "util/global_slate.h"

#include <QCoreApplication>

#include <cmath>

TextScale::TextScale(QObject *parent)
    : QObject(parent)
{ }

TextScale *TextScale::instance()
{
    static TextScale *scale = new TextScale(QCoreApplication::instance());
    // This reset writes the field directly, so it emits no factorChanged.
    static const GlobalSlate::Member joined("TextScale", [] { scale->_factor = 1.0; });
    return scale;
}

qreal TextScale::factor()
{
    return instance()->_factor;
}

void TextScale::setFactor(std::optional<qreal> factor)
{
    // A stored value out of any sensible range reads as the platform's factor.
    qreal value = factor.value_or(1.0);
    // NaN passes both range comparisons, hence the separate test for finite values.
    if (!std::isfinite(value) || value < 0.5 || value > 3.0)
        value = 1.0;
    TextScale *scale = instance();
    if (qFuzzyCompare(scale->_factor, value))
        return;
    scale->_factor = value;
    emit scale->factorChanged(value);
}
