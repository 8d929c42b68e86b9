/*
 * Toggles a window between hidden and in front, counting a minimized one as hidden. The room check
 * guards only the hiding, and an empty callback counts as not locked.
 */
#include "desktop/tool/hotkey/boss_key.h"

#include "tool/toast/toasts.h"

#include <QWidget>

void toggleMainWindow(QWidget *window, const std::function<bool()> &inRooming)
{
    if (!window)
        return;
    if (window->isVisible() && !window->isMinimized()) {
        if (inRooming && inRooming()) {
            Toasts::showInfo(QStringLiteral("小黑屋锁定中，老板键暂时无法使用"));
            return;
        }
        window->hide();
        return;
    }
    // show alone would leave a minimized window minimized.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    window->repaint();
}
