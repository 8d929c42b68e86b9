#pragma once

#include <QWidget>

class DesktopAppLifecycle;
class NavigatorView;
class OverlayHost;
class PageConfig;
class RouteNavigator;

// The root view of the window: the page table on the root navigator, the toast and dialog overlay,
// the theme (with the stored choice, following the platform when asked) and the page configuration.
class DesktopLauncher : public QWidget
{
    Q_OBJECT

public:
    DesktopLauncher(DesktopAppLifecycle *lifecycle, QWidget *parent = nullptr);
    ~DesktopLauncher() override;

    // The process-wide root (set once).
    static DesktopLauncher *launcherState();
    // Rebuilds the root (the write room and the full-screen toggle).
    void refresh();

    RouteNavigator *navigator() const { return _navigator; }
    NavigatorView *view() const { return _view; }
    OverlayHost *overlay() const { return _overlay; }
    PageConfig *pageConfig() const { return _pageConfig; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();

    RouteNavigator *_navigator;
    NavigatorView *_view;
    OverlayHost *_overlay;
    PageConfig *_pageConfig;
    QWidget *_nightLayer = nullptr;
};
