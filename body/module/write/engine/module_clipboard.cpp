#include "module/write/engine/module_clipboard.h"

#include "module/write/engine/clipboard_action.h"
#include "module/write/engine/module_slot.h"

namespace {

// The clipboard target is made by mounting and kept here until unmounting.
std::shared_ptr<ClipboardAction> &owned()
{
    static std::shared_ptr<ClipboardAction> instance;
    return instance;
}

ModuleSlot<ClipboardAction> &slot()
{
    static ModuleSlot<ClipboardAction> instance("_Clipboard");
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
    slot().clear();
    owned().reset();
}

void ModuleClipboard::bindAction(std::shared_ptr<ClipboardAction> action)
{
    owned() = std::move(action);
    slot().bind(owned().get());
}

ClipboardAction &ModuleClipboard::clipboardAction()
{
    return slot().require();
}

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
