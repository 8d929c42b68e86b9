#pragma once

#include <QWidget>

// The toolbar icon of a feature: its glyph of the icon font, centred, in the theme's icon colour read
// at each paint (so it follows a change of theme).
class FeatureIcon : public QWidget
{
    Q_OBJECT

public:
    static constexpr int size = 18;

    explicit FeatureIcon(uint glyph, QWidget *parent = nullptr);

    uint glyph() const { return _glyph; }
    // Paints `glyph` centred in `area`.
    static void paint(QPainter &painter, const QRect &area, uint glyph, const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    uint _glyph;
};
