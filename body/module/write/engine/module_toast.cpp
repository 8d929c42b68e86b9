/*
 * Gives scripts the "_Toast" module for short information and failure messages. Two process-wide
 * statics work together: one shared pointer owns the action and the slot refers to it. bindAction
 * sets both, unbindAction empties both, and showInfo and showFailure reach the action through the
 * slot, so they raise when nothing is bound. ToastClassBinding reads the message text and calls
 * these same functions.
 */
#include "module/write/engine/module_toast.h"

#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_slot.h"
#include "module/write/engine/toast_action.h"
#include "util/global_slate.h"

namespace {

// The toast target is made by mounting and kept here until unmounting.
std::shared_ptr<ToastAction> &ownedToast()
{
    static std::shared_ptr<ToastAction> instance;
    static const GlobalSlate::Member joined("ToastAction of the engine", [] { instance.reset(); });
    return instance;
}

// Refers to the action that ownedToast keeps alive and does not own it.
ModuleSlot<ToastAction> &slot()
{
    static ModuleSlot<ToastAction> instance("_Toast");
    static const GlobalSlate::Member joined("ModuleSlot _Toast", [] { instance.clear(); });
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

// The slot is emptied first, so it does not refer to an action whose last owner has just let go.
void ModuleToast::unbindAction()
{
    slot().clear();
    ownedToast().reset();
}

void ModuleToast::bindAction(std::shared_ptr<ToastAction> action)
{
    // Ownership is stored before the slot is bound, because the slot gets a plain pointer that is
    // good only while an owner exists.
    ownedToast() = std::move(action);
    slot().bind(ownedToast().get());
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

namespace {

using hetu::Value;
namespace args = script_args;

class ToastClassBinding : public ModuleBinding
{
public:
    ToastClassBinding()
        : ModuleBinding(QStringLiteral("_Toast"),
            {
                {QStringLiteral("_Toast.help"),
                    [](const QList<Value> &) { return Value::text(ModuleToast::help()); }},
                {QStringLiteral("_Toast.showInfo"),
                    [](const QList<Value> &a) {
                        // The text is copied out of the argument list first; only showing it runs
                        // under guarded.
                        const QString msg = args::text(a, 0);
                        return args::guarded([&] {
                            ModuleToast::showInfo(msg);
                            return Value();
                        });
                    }},
                {QStringLiteral("_Toast.showFailure"),
                    [](const QList<Value> &a) {
                        const QString msg = args::text(a, 0);
                        return args::guarded([&] {
                            ModuleToast::showFailure(msg);
                            return Value();
                        });
                    }},
            })
    { }
};

} // namespace

std::shared_ptr<hetu::ExternalClass> ModuleToast::getBinding() const
{
    return std::make_shared<ToastClassBinding>();
}
