#pragma once

#include <functional>

class QWidget;

// The boss key's action on the main window: a visible window is hidden, unless the write room is
// locked (then the toast "小黑屋锁定中，老板键暂时无法使用" and nothing else); a hidden one is shown,
// raised and repainted at once.
void toggleMainWindow(QWidget *window, const std::function<bool()> &inRooming);
