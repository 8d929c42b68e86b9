#include "module/write/engine/module_composing.h"

#include "module/write/engine/module_slot.h"
#include "tool/toast/toasts.h"
#include "widget/editor/core/edit_actions.h"

namespace {

ModuleSlot<EditActions> &slot()
{
    static ModuleSlot<EditActions> instance("_Composing");
    return instance;
}

} // namespace

ModuleComposing::ModuleComposing()
    : EngineModule(QStringLiteral("Composing"))
{ }

QString ModuleComposing::declareStatement()
{
    return declarationOf(QStringLiteral("_Composing"),
        {"help()", "  ", "isIndent()", "", "isSingleSpace()", "", "getKeepLine()", "  ",
            "format([content: str?])"});
}

QString ModuleComposing::help()
{
    return helpText(QStringLiteral("Composing"), declareStatement());
}

void ModuleComposing::unbindAction()
{
    slot().clear();
}

void ModuleComposing::bindAction(EditActions *controller)
{
    slot().bind(controller);
}

EditActions &ModuleComposing::composingController()
{
    return slot().require();
}

bool ModuleComposing::isIndent()
{
    return composingController().isIndent();
}

bool ModuleComposing::isSingleSpace()
{
    return composingController().isSingleSpace();
}

int ModuleComposing::getKeepLine()
{
    return composingController().getKeepLine();
}

void ModuleComposing::format(std::optional<QString> content)
{
    composingController().format(std::move(content));
    Toasts::showInfo(QStringLiteral("排版完成"));
}
