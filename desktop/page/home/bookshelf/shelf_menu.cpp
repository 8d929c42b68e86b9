/*
 * Opens a menu at a point instead of at a button: a panel of zero size supplies the entries, and
 * the controller opens it at the position given to show(). The closing() helpers wrap an entry's
 * action so that the menu is hidden before the action runs.
 */
#include "shelf_menu.h"

#include "menu_panel/custom_menu_controller.h"
#include "widget/button/select_menu_panel.h"

#include <QPointer>
#include <QWidget>

ShelfMenu::ShelfMenu(QWidget *owner)
    : QObject(owner)
    , _owner(owner)
    , _controller(new CustomMenuController(this))
{
    auto *anchor = new QWidget;
    anchor->setFixedSize(0, 0);
    MenuPanelOptions options;
    options.width = 140;
    options.enablePress = false;
    QPointer<ShelfMenu> self(this);
    _panel = new AppMenuPanel(
        anchor,
        [self]() -> QCoro::Task<MenuData> {
            if (!self)
                co_return MenuData {};
            co_return MenuData(self->_data);
        },
        options, _controller, owner);
    _panel->setFixedSize(0, 0);
}

void ShelfMenu::show(MenuData data, QPoint globalPosition)
{
    // Stored before the menu opens, because the panel's callback reads _data when it is asked for
    // the entries.
    _data = std::move(data);
    // The controller is given a position relative to the owner's window, not to the screen.
    _controller->showMenu(QPointF(_owner->window()->mapFromGlobal(globalPosition)));
}

void ShelfMenu::hide()
{
    _controller->hideMenu();
}

std::function<void()> ShelfMenu::closing(std::function<void()> action)
{
    QPointer<ShelfMenu> self(this);
    return [self, action] {
        // Once the menu object is gone the action is dropped as well.
        if (!self)
            return;
        self->hide();
        action();
    };
}

std::function<void()> ShelfMenu::closing(MenuPanel *panel, std::function<void()> action)
{
    QPointer<MenuPanel> menu(panel);
    return [menu, action] {
        if (!menu)
            return;
        if (auto *controller = menu->controller())
            controller->hideMenu();
        action();
    };
}
