/*
 * Turns two constant colour tables into complete ThemeRecords through one shared build(), so day
 * and night differ only in their table and the `dark` flag. Each call reads the font families from
 * AppThemes anew and returns an independent record. AppThemes caches the results and ThemeProvider
 * holds copies, so a font change needs a rebuild.
 */
#include "tool/theme/app_themes.h"
#include "tool/theme/theme_record.h"

namespace {

struct Palette
{
    const char *id;
    bool dark;
    QRgb full;
    QRgb primary, background, background2, dialogBackground, disabled;
    // Matched by position to the pointer list in build(). An entry left out at the end would
    // become 0, which is transparent black.
    QRgb colors[22];
};

constexpr Palette kDay {"day", false, 0xFF242A39, 0xFF45D193, 0xFFFFFFFF, 0xFFFAFBFC, 0xFFEDEEF1, 0xFFC2CBD4,
    {0xFFFFFFFF, 0xFF242A39, 0xFFD4DAE0, 0xFF45D193, 0x0D242A39, 0xFF242A39, 0xFFD4DAE0, 0xFF45D193,
        0xFFFFB400, 0xFFFF7951, 0xFFF3F6F9, 0xFFE6E8EC, 0xFFF6F6F6, 0xFF93959C, 0xFFECEFF1, 0xFF007AFD,
        0xFFFAFFFD, 0xFFF2F5F7, 0xFF45D193, 0xFF007AFD, 0xFFFF7951, 0xFFFFB400}};

constexpr Palette kNight {"night", true, 0xFFC2C2C2, 0xFF309166, 0xFF151617, 0xFF090909, 0xFF070707,
    0xFF3A3A3C,
    {0xFFC2C2C2, 0xFFC2C2C2, 0xFF353538, 0xFF309166, 0x0DC2C2C2, 0xFF38393D, 0xFF1A1B1D, 0xFF309166,
        0xFFBD880A, 0xFFBD5D40, 0xFF0D0D0D, 0xFF040404, 0xFF0D0D0D, 0xFF616161, 0xFF2A2B2C, 0xFF0361C6,
        0xFF101111, 0xFF090909, 0xFF309166, 0xFF0361C6, 0xFFBD5D40, 0xFFBD880A}};

QColor argb(QRgb value)
{
    // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor ignores; 0x0D242A39 has to
    // stay about 5% opaque.
    return QColor::fromRgba(value);
}

QColor withAlpha(QRgb full, int alpha)
{
    QColor color = QColor::fromRgba(full);
    color.setAlpha(alpha);
    return color;
}

ThemeRecord build(const Palette &p)
{
    ThemeRecord record;
    record.id = QString::fromLatin1(p.id);

    const auto family = AppThemes::appFontFamily();
    QStringList families;
    if (family)
        families << *family;
    // The fallbacks come after the application font, or stand alone when there is none.
    families << AppThemes::fallbackFamilies();

    TextStyle base;
    base.families = families;
    base.weight = 700;
    // Each style starts as a copy of `base`, so all share its families and weight and differ in
    // size and colour.
    auto style = [&](qreal size, QColor color) {
        TextStyle s = base;
        s.size = size;
        s.color = color;
        return s;
    };
    const QColor full = argb(p.full);
    auto &text = record.text;
    text.headline1 = style(19, full);
    text.headline2 = style(18, full);
    text.headline3 = style(17, full);
    text.headline4 = style(16, full);
    text.headline5 = style(15, full);
    text.headline6 = style(14, full);
    // These fade the full text colour by alpha: 0x80 is about 50%, 0x4D 30%, 0x33 20% and 0x26
    // 15%. subtitle2 is thus stronger than subtitle1.
    text.subtitle2 = style(14, withAlpha(p.full, 0x80));
    text.subtitle1 = style(14, withAlpha(p.full, 0x4D));
    text.bodyText1 = style(14, withAlpha(p.full, 0x33));
    text.bodyText2 = style(14, withAlpha(p.full, 0x26));
    text.caption = style(14, argb(p.primary));
    text.button = style(14, argb(p.dark ? 0xFFC2C2C2 : 0xFFFFFFFF));
    text.overline = style(13, full);
    text.generalBodyText1 = style(15, full);
    text.hint = style(14, withAlpha(p.full, 0x26));

    auto &data = record.data;
    data.dark = p.dark;
    data.primary = argb(p.primary);
    data.background = argb(p.background);
    data.background2 = argb(p.background2);
    data.dialogBackground = argb(p.dialogBackground);
    data.disabled = argb(p.disabled);
    data.cursor = argb(p.primary);
    // About 29% opaque; themePalette() blends it with the background, since it needs an opaque
    // highlight.
    data.selection = withAlpha(p.primary, 0x4A);
    data.selectionHandle = argb(p.primary);
    data.iconColor = full;
    data.hintColor = withAlpha(p.full, 0x26);
    data.hoverColor = withAlpha(p.full, 0x0D);

    auto &app = record.app;
    app.fontFamily = family;
    // The order must match Palette::colors: index 8 is colorWarn, which gets 0xFFFFB400 by day and
    // 0xFFBD880A by night. Swapping two entries still compiles but exchanges their colours.
    QColor *fields[] = {&app.colorLight, &app.colorIconActivate, &app.colorIconInactivate,
        &app.colorIconSelect, &app.colorIconSilence, &app.colorBtnActivate, &app.colorBtnInactivate,
        &app.colorBtnSelect, &app.colorWarn, &app.colorError, &app.colorDivider, &app.colorDialogDivider,
        &app.colorDialogBtn, &app.colorDialogText, &app.colorSwitchInactive, &app.colorCalenderBlue,
        &app.colorCalenderBtn, &app.colorCustomShortcutBg, &app.colorMarkGreen, &app.colorMarkBlue,
        &app.colorMarkOrange, &app.colorMarkYellow};
    for (int i = 0; i < 22; ++i)
        *fields[i] = argb(p.colors[i]);
    return record;
}

} // namespace

ThemeRecord themeDay()
{
    return build(kDay);
}

ThemeRecord themeNight()
{
    return build(kNight);
}
