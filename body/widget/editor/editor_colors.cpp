/*
 * Takes the editor's colours from the current theme; grid line, background and shadow keep the
 * defaults of the struct, as no theme value is assigned to them.
 */
#include "editor_colors.h"

#include "tool/theme/themes.h"

EditorColors EditorColors::ofTheme()
{
    const ThemeRecord &theme = themes::current();
    EditorColors colors;
    colors.text = themes::colorText();
    colors.hint = theme.data.hintColor;
    colors.cursor = theme.data.cursor;
    colors.selection = theme.data.selection;
    colors.markup = {theme.app.colorMarkGreen, theme.app.colorMarkBlue, theme.app.colorMarkOrange,
        theme.app.colorMarkYellow};
    return colors;
}
