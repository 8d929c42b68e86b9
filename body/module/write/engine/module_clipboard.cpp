/*
 * Gives scripts and the host access to the clipboard through a bound ClipboardAction. Unlike a
 * plain slot user, this module also owns its target: one static shared_ptr keeps the object alive,
 * and the slot is given its raw pointer. The two are set and cleared together, in an order that
 * matters. The text calls are coroutines that fetch the action from the slot and await its work.
 */
#include "module/write/engine/module_clipboard.h"

#include "module/write/engine/clipboard_action.h"
#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_slot.h"
#include "module/write/engine/script_pending.h"
#include "util/global_slate.h"

namespace {

// The clipboard target is made by mounting and kept here until unmounting.
std::shared_ptr<ClipboardAction> &ownedClipboard()
{
    // Filled by bindAction and emptied by unbindAction or by the registered callback, whichever
    // comes first. Resetting an already empty pointer does nothing.
    static std::shared_ptr<ClipboardAction> instance;
    static const GlobalSlate::Member joined("ClipboardAction of the engine", [] { instance.reset(); });
    return instance;
}

ModuleSlot<ClipboardAction> &clipboardSlot()
{
    static ModuleSlot<ClipboardAction> instance("_Clipboard");
    static const GlobalSlate::Member joined("ModuleSlot _Clipboard", [] { instance.clear(); });
    return instance;
}

} // namespace

ModuleClipboard::ModuleClipboard()
    : EngineModule(QStringLiteral("Clipboard"))
{ }

QString ModuleClipboard::declareStatement()
{
    return declarationOf(QStringLiteral("_Clipboard"), {"help()", "  ", "setText(text: str)"});
}

QString ModuleClipboard::help()
{
    return helpText(QStringLiteral("Clipboard"), declareStatement());
}

void ModuleClipboard::unbindAction()
{
    // The slot goes first, so it does not keep a pointer to an action that the reset below may
    // destroy.
    clipboardSlot().clear();
    ownedClipboard().reset();
}

void ModuleClipboard::bindAction(std::shared_ptr<ClipboardAction> action)
{
    // Ownership is stored before the slot is bound, since the moved-from parameter no longer holds
    // the object. The slot's pointer is therefore taken from the owner.
    ownedClipboard() = std::move(action);
    clipboardSlot().bind(ownedClipboard().get());
}

ClipboardAction &ModuleClipboard::clipboardAction()
{
    return clipboardSlot().require();
}

// The text is taken by value, so it lives in the coroutine's frame and the caller's string may go
// away during the wait.
QCoro::Task<void> ModuleClipboard::setText(QString text)
{
    auto setting = clipboardAction().setText(std::move(text));
    co_await std::move(setting);
}

QCoro::Task<std::optional<QString>> ModuleClipboard::getText()
{
    auto reading = clipboardAction().getText();
    auto text = co_await std::move(reading);
    co_return text;
}

namespace {

using hetu::Value;
namespace args = script_args;

class ClipboardClassBinding : public ModuleBinding
{
public:
    ClipboardClassBinding()
        : ModuleBinding(QStringLiteral("_Clipboard"),
            {
                {QStringLiteral("_Clipboard.help"),
                    [](const QList<Value> &) { return Value::text(ModuleClipboard::help()); }},
                {QStringLiteral("_Clipboard.setText"),
                    [](const QList<Value> &a) {
                        const QString text = args::text(a, 0);
                        return args::guarded([&] {
                            // Raises for an unbound clipboard while guarded is still on the stack,
                            // instead of leaving the error in the task.
                            ModuleClipboard::clipboardAction();
                            // The local text is captured by reference but copied into the
                            // coroutine's parameter here, before the lambda returns.
                            return ScriptPending::of(ModuleClipboard::setText(text));
                        });
                    }},
            })
    { }
};

} // namespace

std::shared_ptr<hetu::ExternalClass> ModuleClipboard::getBinding() const
{
    return std::make_shared<ClipboardClassBinding>();
}
