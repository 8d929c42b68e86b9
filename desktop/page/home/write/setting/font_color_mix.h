#pragma once

#include <QColor>
#include <QString>

// The colour the custom-colour dialog mixes: hue (0..360), saturation and value (0..1) and an
// opacity (0..255) that replaces the alpha of the final colour.
class FontColorMix
{
public:
    static constexpr double startHue = 360;
    static constexpr double startSaturation = 0.9;
    static constexpr double startValue = 0.8;

    double hue() const { return _hue; }
    double saturation() const { return _saturation; }
    double value() const { return _value; }
    int alpha() const { return _alpha; }

    // The palette: saturation and value, each cut to 0..1; the hue stays.
    void setSaturationValue(double saturation, double value);
    // The hue slider: only the hue changes.
    void setHue(double hue);
    // The opacity slider: the whole part of the value, cut to 0..255.
    void setAlpha(double value);
    // A colour typed in the hex field: its hue, saturation and value unless it is the final colour
    // already (a grey keeps the hue it had); the opacity stays.
    void takeColor(const QColor &color);

    // The hue, saturation and value as an opaque colour.
    QColor hsvColor() const;
    // hsvColor() with the opacity as its alpha.
    QColor finalColor() const;
    // "#" and eight lower-case hex digits, alpha first.
    QString finalText() const;

    // Opaque colour of the hue at the saturation and value given.
    static QColor fromHsv(double hue, double saturation, double value);

private:
    double _hue = startHue;
    double _saturation = startSaturation;
    double _value = startValue;
    int _alpha = 255;
};
