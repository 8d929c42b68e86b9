/*
 * Turns the stored editor background, a plain text, into the colour, picture path and veil that a
 * painter draws. Empty text or the plain flag gives the plain decoration, a leading # a colour,
 * and other text a picture. No picture is opened here, so a path that cannot be read still comes
 * out as kind picture. Theme colours are read at call time, so a value built before a theme change
 * keeps the old ones.
 */
#include "desktop/page/home/write/background/write_background.h"

#include "module/write/write_setting.h"
#include "tool/theme/themes.h"

#include <QWidget>

namespace {

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

WriteBackground plainBackground()
{
    WriteBackground plain;
    plain.colour = withOpacity(themes::colorDialogBackground(), 0.6);
    return plain;
}

} // namespace

WriteBackground WriteBackground::displayBackground(bool plain)
{
    return of(WriteSetting::background(), plain);
}

WriteBackground WriteBackground::of(const QString &value, bool plain)
{
    if (plain || value.isEmpty())
        return plainBackground();
    if (value.startsWith(QLatin1Char('#'))) {
        const QColor colour = QColor::fromString(value);
        // A colour text that is no colour (edited by hand) shows the plain decoration.
        if (!colour.isValid())
            return plainBackground();
        WriteBackground background;
        background.kind = Kind::colour;
        background.colour = themes::colorLayer(colour);
        return background;
    }
    WriteBackground background;
    background.kind = Kind::picture;
    background.colour = themes::colorDialogBackground();
    // A built-in name is told by its prefix: "write_background1" becomes
    // ":/assets/images/book/write_background1.jpg", while other text is used as the path as it
    // stands.
    background.picture = value.startsWith(QStringLiteral("write")) ? builtInPicture(value) : value;
    background.veil = themes::imageVeil();
    return background;
}

QString WriteBackground::builtInPicture(const QString &name)
{
    return QStringLiteral(":/assets/images/book/") + name + QStringLiteral(".jpg");
}

bool WriteBackground::nightBackground()
{
    return WriteSetting::isNightBackground() && themes::currentId() == QLatin1String("night");
}

bool WriteBackground::hasBackground()
{
    return !WriteSetting::background().isEmpty();
}

QColor WriteBackground::panelColour(bool hasBackground)
{
    const QColor colour = themes::colorBackground();
    return hasBackground ? withOpacity(colour, 0.3) : colour;
}

void WriteBackground::fillPanel(QWidget *widget, const QColor &colour)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this Qt leaves the Window colour of a child widget unpainted.
    widget->setAutoFillBackground(true);
}

QColor WriteBackground::dividerColour(bool hasBackground, qreal opacity)
{
    return withOpacity(themes::colorDivider(), hasBackground ? 0.2 : opacity);
}
