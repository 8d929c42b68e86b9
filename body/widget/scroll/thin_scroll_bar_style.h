#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

// A narrow scroll bar without arrow buttons: a rounded handle over a clear groove, so the page's
// background shows through. Drawn with two fills, where the platform's bar draws gradients and
// lines on every repaint. One instance serves every bar; it lives as long as the application.
class ThinScrollBarStyle : public QProxyStyle
{
public:
    static constexpr int extent = 10;
    static constexpr int minHandle = 32;

    // The shared instance (made on first use, parented to the application).
    static ThinScrollBarStyle *instance();
    // Gives the area's two scroll bars this look.
    static void apply(QAbstractScrollArea *area);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;

private:
    ThinScrollBarStyle();
};
