/*
 * Wraps an AdvancedSeekBar in a box of fixed height and gives it the theme's colours, once at
 * construction and again after each themeChanged signal.
 */
#include "widget/seek/seek_bar.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

#include <QHBoxLayout>

SeekBar::SeekBar(SeekController *controller, std::function<void(int)> onProgress, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(24);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    // Made with an empty style, whose colours are unset; applyTheme() below fills them in before
    // the first paint.
    _bar = new AdvancedSeekBar({}, controller, std::move(onProgress), {}, this);
    layout->addWidget(_bar);
    applyTheme();
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { applyTheme(); });
}

void SeekBar::applyTheme()
{
    _bar->setStyle({.thumbSize = 24,
        .barHeight = 24,
        .barColor = themes::colorSwitchInactive(),
        .thumbColor = themes::colorLight(),
        .progressColor = themes::colorPrimary()});
}
