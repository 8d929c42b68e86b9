/*
 * Sends a model's toasts through the view model bound to it, or straight to the toasts when none
 * is bound.
 */
#include "page/base_model.h"

#include "page/base_view_model.h"
#include "tool/toast/toasts.h"
#include "util/ui_thread.h"

void BaseModel::showFail(const QString &msg)
{
    CORVANE_UI_THREAD_ONLY(metaObject()->className());
    if (_vm)
        _vm->showFail(msg);
    else
        Toasts::showFail(msg);
}

void BaseModel::showInfo(const QString &msg)
{
    CORVANE_UI_THREAD_ONLY(metaObject()->className());
    if (_vm)
        _vm->showInfo(msg);
    else
        Toasts::showInfo(msg);
}
