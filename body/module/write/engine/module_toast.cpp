#include "module/write/engine/module_toast.h"

#include "module/write/engine/module_slot.h"
#include "module/write/engine/toast_action.h"

namespace {

// The toast target is made by mounting and kept here until unmounting.
std::shared_ptr<ToastAction> &owned()
{
    static std::shared_ptr<ToastAction> instance;
    return instance;
}

ModuleSlot<ToastAction> &slot()
{
    static ModuleSlot<ToastAction> instance("_Toast");
    return instance;
}

} // namespace

ModuleToast::ModuleToast()
    : EngineModule(QStringLiteral("Toast"))
{ }

QString ModuleToast::declareStatement()
{
    return declarationOf(
        QStringLiteral("_Toast"), {"help()", "  ", "showInfo(msg: str)", "  ", "showFailure(msg: str)"});
}

QString ModuleToast::help()
{
    return helpText(QStringLiteral("Toast"), declareStatement());
}

void ModuleToast::unbindAction()
{
    slot().clear();
    owned().reset();
}

void ModuleToast::bindAction(std::shared_ptr<ToastAction> action)
{
    owned() = std::move(action);
    slot().bind(owned().get());
}

ToastAction &ModuleToast::toastAction()
{
    return slot().require();
}

void ModuleToast::showInfo(const QString &msg)
{
    toastAction().showInfo(msg);
}

void ModuleToast::showFailure(const QString &msg)
{
    toastAction().showFailure(msg);
}
