/*
 * The state is stored before changed is emitted, so listeners read the new values.
 */
#include "custom_menu_controller.h"

void CustomMenuController::showMenu(std::optional<QPointF> position)
{
    _shown = true;
    _position = position;
    emit changed();
}

void CustomMenuController::hideMenu()
{
    _shown = false;
    _position.reset();
    emit changed();
}
