/*
 * Maps a ThemeRecord onto the roles of a QPalette, with no state of its own. Translucent theme
 * colours are first blended onto the background, and the frame shades are mixed from background
 * and text, so they follow whichever theme is passed in.
 */
#include "tool/theme/theme_palette.h"

#include "tool/theme/theme_record.h"

namespace {

// `over` laid over `under` at `amount` (0: `under`, 1: `over`).
QColor mixed(const QColor &under, const QColor &over, qreal amount)
{
    // Linear per channel; the inputs' alpha is ignored and the result is opaque.
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * amount,
        under.greenF() + (over.greenF() - under.greenF()) * amount,
        under.blueF() + (over.blueF() - under.blueF()) * amount);
}

// A colour with its alpha laid over `under`: the platform's roles are opaque.
QColor flattened(const QColor &colour, const QColor &under)
{
    // The day hint, #242A39 at alpha 0x26 (about 0.15), over white gives a red of 255 - 219 *
    // 0.15, about 222.
    return mixed(under, QColor(colour.red(), colour.green(), colour.blue()), colour.alphaF());
}

} // namespace

QPalette themePalette(const ThemeRecord &theme)
{
    const ToolkitThemeData &data = theme.data;
    const QColor background = data.background;
    const QColor text = theme.text.headline1.color;
    const QColor disabled = data.disabled;
    // The shades the style draws frames, grooves and bevels with, from the page towards the text: a
    // frame reads as faintly by night as by day.
    const QColor light = data.dark ? mixed(background, text, 0.12) : QColor(Qt::white);
    const QColor mid = mixed(background, text, 0.28);
    // The nearest of the three to the text, so by night it is the brightest: red climbs from 21 on
    // the page to about 42, 69 and 94. By day it falls from 255 to about 194 and 163.
    const QColor dark = mixed(background, text, 0.42);

    QPalette palette;
    // setColor() touches just the group it is given, so each is filled in turn; Disabled differs
    // only in its three text roles.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, off ? disabled : text);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::AlternateBase, data.background2);
        palette.setColor(group, QPalette::ToolTipBase, background);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, flattened(data.hintColor, background));
        palette.setColor(group, QPalette::Text, off ? disabled : text);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::ButtonText, off ? disabled : text);
        palette.setColor(group, QPalette::BrightText, theme.app.colorLight);
        palette.setColor(group, QPalette::Light, light);
        palette.setColor(group, QPalette::Midlight, mixed(light, mid, 0.5));
        palette.setColor(group, QPalette::Mid, mid);
        palette.setColor(group, QPalette::Dark, dark);
        // By night even a darkened `dark` would be lighter than the page (94 / 1.5 is about 62
        // against 21), hence black.
        palette.setColor(group, QPalette::Shadow, data.dark ? QColor(Qt::black) : dark.darker(150));
        palette.setColor(group, QPalette::Highlight, flattened(data.selection, background));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Link, data.primary);
        palette.setColor(group, QPalette::LinkVisited, data.primary);
    }
    return palette;
}
