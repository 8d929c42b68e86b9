#pragma once

#include <QPalette>

struct ThemeRecord;

// The platform palette of a theme: every role of every colour group taken from the theme, so that what
// the platform's style draws (buttons, frames, lists, tabs, menus, tooltips, disabled texts) lies on the
// theme's colours like the program's own controls. The application carries it and changes it with the
// theme.
QPalette themePalette(const ThemeRecord &theme);
