#pragma once

#include "menu_panel/menu_data.h"

#include <QObject>
#include <QPoint>

#include <functional>

class AppMenuPanel;
class CustomMenuController;
class MenuPanel;
class QWidget;

// A pop-up menu 140 wide opened where the pointer is: the book and group menus of the shelf, the
// group page and the trash.
class ShelfMenu : public QObject
{
    Q_OBJECT

public:
    explicit ShelfMenu(QWidget *owner);

    // Opens the entries at the global position.
    void show(MenuData data, QPoint globalPosition);
    void hide();
    // A menu entry's action: the menu closes first.
    std::function<void()> closing(std::function<void()> action);
    // The same for the menu of a header button.
    static std::function<void()> closing(MenuPanel *panel, std::function<void()> action);

private:
    QWidget *_owner;
    AppMenuPanel *_panel;
    CustomMenuController *_controller;
    MenuData _data;
};
