/*
 * Toggles full screen on the window that holds the writing page and draws the icon from that
 * window's actual state. A click tries leave first and calls enter when leave reports false. Both
 * change only the full-screen bit and then ask the panels to update.
 */
#include "write_fullscreen.h"

#include "module/write/engine/module_panel.h"
#include "module/write/write_page_action.h"
#include "tool/toast/toasts.h"
#include "widget/scaffold/window_chrome.h"

ActivityWidget::Body WriteFullscreenView::buildBody(const WriteData &data) const
{
    Q_UNUSED(data);
    const QWidget *top = window();
    const bool full = top && top->isFullScreen();
    return {full ? leaveGlyph : shortcut()->feature->glyph, Tone::normal};
}

QWidget *WriteFullscreen::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    return buildView<WriteFullscreenView>(shortcut, parent);
}

QCoro::Task<void> WriteFullscreen::onClick(std::shared_ptr<Shortcut> shortcut)
{
    Q_UNUSED(shortcut);
    // Must come before the toggle: leave also returns false in the write room, and the click would
    // then go on to enter.
    if (WindowChrome::inRooming()) {
        Toasts::showInfo(QStringLiteral("您在小黑屋中，无法切换全屏"));
        co_return;
    }
    // The page action is an interface, so the cast yields null when its object is no widget, and
    // the click does nothing.
    auto *page = dynamic_cast<QWidget *>(&ModulePanel::pageAction());
    QWidget *top = page ? page->window() : nullptr;
    if (!top)
        co_return;
    if (!leave(top))
        enter(top);
    co_return;
}

void WriteFullscreen::enter(QWidget *window)
{
    // Adding the bit leaves the maximised bit set, so clearing it later brings back a maximised
    // window.
    window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    ModulePanel::updatePanel();
}

bool WriteFullscreen::leave(QWidget *window)
{
    if (!window || !window->isFullScreen() || WindowChrome::inRooming())
        return false;
    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    ModulePanel::updatePanel();
    return true;
}
