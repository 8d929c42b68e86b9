#pragma once

#include "widget/icon/icon_names.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

// Draws one of the built-in multi-colour icons, `size` x `size`, with each colour slot taken from
// `colors` ("#RRGGBB", in slot order) or, where the list has no entry, from the slot's default.
class QAbstractButton;

class IconFont : public QWidget
{
    Q_OBJECT

public:
    using IconArg = std::variant<IconNames, QString>;

    IconFont(IconArg icon, qreal size, std::optional<QStringList> colors = std::nullopt,
        QWidget *parent = nullptr);

    // A text equal to one of the names becomes that icon; anything else is returned unchanged.
    static IconArg getIconNames(const IconArg &icon);
    static QString getColor(int slot, const std::optional<QStringList> &colors, const QString &defaultColor);
    // The icon's SVG text with every slot's fill resolved; empty for an unknown name.
    static QByteArray svgText(const IconArg &icon, const std::optional<QStringList> &colors);

    const IconArg &name() const { return _name; }
    void setColors(std::optional<QStringList> colors);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconArg _name;
    qreal _size;
    std::optional<QStringList> _colors;
    QByteArray _svg;
};

// A single-colour glyph of the program's icon font, drawn from its vector shape (code point).
class GlyphIcon : public QWidget
{
    Q_OBJECT

public:
    GlyphIcon(uint codePoint, qreal size, QColor color, QWidget *parent = nullptr);
    // A glyph drawn in the colour `colorSource` answers at each paint: it follows a switch of the theme.
    static GlyphIcon *following(
        uint codePoint, qreal size, std::function<QColor()> colorSource, QWidget *parent = nullptr);
    // Puts the glyph in the middle of the button in place of its text, in the colour the source
    // gives at each paint (a theme's colour follows a change of theme).
    static GlyphIcon *onButton(
        QAbstractButton *button, uint codePoint, qreal size, std::function<QColor()> colorSource);

    void setGlyph(uint codePoint);
    void setColor(QColor color);
    // Takes the colour from the source at each paint instead (a theme's colour follows a change of theme).
    void setColorSource(std::function<QColor()> colorSource);
    uint codePoint() const { return _codePoint; }
    QColor color() const { return _color; }
    // The colour it is drawn in now.
    QColor shownColor() const { return _colorSource ? _colorSource() : _color; }
    QSize sizeHint() const override;

    // Paints the glyph into `rect`; false when the program has no shape for the code point.
    static bool paintGlyph(QPainter &painter, const QRectF &rect, uint codePoint, const QColor &color);
    // The glyph drawn `size` x `size` logical pixels at the given pixel ratio (for icons of buttons and
    // menus); a transparent picture when the program has no shape for the code point.
    static QPixmap pixmap(uint codePoint, int size, const QColor &color, qreal pixelRatio = 1);
    // The glyph as the icon of a button or menu entry beside its text, drawn in the colour the source
    // gives whenever it is drawn (a theme's colour follows a change of theme).
    static QIcon icon(uint codePoint, std::function<QColor()> colorSource);
    // The check mark of the chosen entry of a list, in the theme's selection colour; an empty icon of
    // the same size for the others, so that every entry's text starts in one place.
    static QIcon checkMark(bool chosen);
    // Paints the glyph, `size` square, then a 4 px gap and the text in the painter's font, the two
    // together centred in `rect`, both in `color`.
    static void paintBesideText(QPainter &painter, const QRect &rect, uint codePoint, int size,
        const QString &text, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    uint _codePoint;
    qreal _size;
    QColor _color;
    std::function<QColor()> _colorSource;
};
