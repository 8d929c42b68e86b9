#include "page/base_model.h"

#include "page/base_view_model.h"
#include "tool/toast/toasts.h"

void BaseModel::showFail(const QString &msg)
{
    if (_vm)
        _vm->showFail(msg);
    else
        Toasts::showFail(msg);
}

void BaseModel::showInfo(const QString &msg)
{
    if (_vm)
        _vm->showInfo(msg);
    else
        Toasts::showInfo(msg);
}
