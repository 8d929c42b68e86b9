#pragma once

#include <QCoroTask>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>

class QWidget;

// The saved size of the main window and its minimum (settings `WindowSize`, `WindowMinimum`).
class WindowSizes
{
public:
    static constexpr QSizeF defaultSize {1036, 729};

    // "<w>x<h>", each the shortest decimal form that reads back to the number, ".0" on whole numbers.
    static QString format(QSizeF size);
    static std::optional<QSizeF> parse(const QString &text);

    static QSizeF loadWindowSize();
    // Where the window opens: the saved size, not below the minimum, centred on the available area.
    static QRect place(QSizeF saved, QSize minimum, QRect available);
    // Where the main window opens at this start: place() on the primary screen's available area with
    // the saved sizes; nothing without a screen.
    static std::optional<QRect> startGeometry();
    static QSizeF getMinimumSize();
    // Whether the window was maximised when the program last closed (`WindowMaximize`).
    static bool loadMaximized();
    static bool isLimitMinimumSize();
    // Stores the size, raised to the minimum.
    static void saveWindowSize(QSizeF size);
    static QCoro::Task<> limitMinimumSize(QWidget *window, bool on);
    static QCoro::Task<> restoreDefaultWindowSize(QWidget *window);
};
