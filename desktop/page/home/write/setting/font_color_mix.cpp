/*
 * Keeps a colour as hue, saturation and value with a separate opacity, and converts between that
 * form and RGB. The setters limit what they store, so fromHsv works on values within its ranges.
 * takeColor goes the other way, from RGB back to the three fields, while finalText builds on
 * finalColor and that on hsvColor.
 */
#include "font_color_mix.h"

#include "util/color/colors.h"

#include <algorithm>
#include <cmath>

namespace {

int channel(double fraction)
{
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * 255));
}

} // namespace

void FontColorMix::setSaturationValue(double saturation, double value)
{
    _saturation = std::clamp(saturation, 0.0, 1.0);
    _value = std::clamp(value, 0.0, 1.0);
}

void FontColorMix::setHue(double hue)
{
    _hue = std::clamp(hue, 0.0, 360.0);
}

void FontColorMix::setAlpha(double value)
{
    _alpha = std::clamp(int(std::floor(value)), 0, 255);
}

void FontColorMix::takeColor(const QColor &color)
{
    // Compared as 8-bit RGB without alpha, so a colour made from these fields and handed back does
    // not shift them by rounding.
    if (color.rgb() == hsvColor().rgb())
        return;
    const double r = color.redF();
    const double g = color.greenF();
    const double b = color.blueF();
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double chroma = max - min;
    // A grey has no chroma, and dividing by it would give no usable hue.
    if (chroma > 0) {
        double hue;
        if (max == r)
            hue = 60 * std::fmod((g - b) / chroma, 6.0);
        else if (max == g)
            hue = 60 * ((b - r) / chroma + 2);
        else
            hue = 60 * ((r - g) / chroma + 4);
        // Hues between magenta and red come out negative: r 1, g 0, b 0.5 gives -30, stored as
        // 330.
        _hue = hue < 0 ? hue + 360 : hue;
    }
    _saturation = max > 0 ? chroma / max : 0;
    _value = max;
}

QColor FontColorMix::hsvColor() const
{
    return fromHsv(_hue, _saturation, _value);
}

QColor FontColorMix::finalColor() const
{
    QColor color = hsvColor();
    color.setAlpha(_alpha);
    return color;
}

QString FontColorMix::finalText() const
{
    return Colors::toHexStr(finalColor().rgba());
}

QColor FontColorMix::fromHsv(double hue, double saturation, double value)
{
    const double chroma = value * saturation;
    // Hue 360 wraps to sector 0 and gives the same red as hue 0.
    const double sector = std::fmod(hue, 360.0) / 60;
    // The weaker channel rises and falls within each pair of sectors: hue 90 is sector 1.5, so red
    // gets half the chroma and green all of it.
    const double second = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    double r = 0;
    double g = 0;
    double b = 0;
    switch (int(sector)) {
    case 0:
        r = chroma, g = second;
        break;
    case 1:
        r = second, g = chroma;
        break;
    case 2:
        g = chroma, b = second;
        break;
    case 3:
        g = second, b = chroma;
        break;
    case 4:
        r = second, b = chroma;
        break;
    default:
        r = chroma, b = second;
        break;
    }
    const double m = value - chroma;
    return QColor(channel(r + m), channel(g + m), channel(b + m));
}
