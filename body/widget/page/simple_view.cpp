/*
 * Puts off ready() and the theme subscription until the event loop runs, when derived constructors
 * have finished.
 */
#include "widget/page/simple_view.h"

#include "tool/theme/theme_provider.h"

#include <QTimer>

SimpleView::SimpleView(QWidget *parent)
    : QWidget(parent)
{
    QTimer::singleShot(0, this, [this] {
        _ready = true;
        connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { applyTheme(); });
        ready();
    });
}
