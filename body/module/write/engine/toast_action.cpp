/*
 * Passes both kinds of message straight on to the Toasts functions.
 */
#include "module/write/engine/toast_action.h"

#include "tool/toast/toasts.h"

void ToastAction::showInfo(const QString &msg)
{
    Toasts::showInfo(msg);
}

void ToastAction::showFailure(const QString &msg)
{
    Toasts::showFail(msg);
}
