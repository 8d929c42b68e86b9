#pragma once

#include "module/book/reader/text_page.h"
#include "widget/display/themed_text.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// One page of the preview. Its value runs from 1 (flat and visible) to 0 (turned away); between the
// two the page curls to the left and is drawn from a cached picture of its text in one-pixel strips.
// Its paper takes the colour `background` answers at each paint (a theme's colour follows a switch).
class PageTurnEffectWithTextPage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)

public:
    static constexpr double curl = 0.18;
    static constexpr int turnMs = 300;

    PageTurnEffectWithTextPage(
        TextPage page, PageStyle style, ThemeColour background, QWidget *parent = nullptr);

    const TextPage &page() const { return _page; }
    double value() const { return _value; }
    void setValue(double value);
    // Runs the value to `target` in 300 ms.
    void animateTo(double target);
    bool isAnimating() const;

    // The header and footer texts: volume, title, "page/pages", "本章：<words>字".
    QStringList infoTexts() const;
    // The width of the part of the page still visible at a value.
    static double visibleWidth(double width, double value);

signals:
    void animationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintText(QPainter &painter) const;
    const QImage &cachedImage();

    TextPage _page;
    PageStyle _style;
    std::function<QColor()> _background;
    double _value = 1;
    QImage _image;
    QColor _imageBackground;
    QColor _imageInk;
    QVariantAnimation *_animation;
};
