/*
 * Lets scripts query the layout settings and run the layout of the bound editor. Each query
 * fetches the EditActions controller from a shared slot and forwards to it, so bindAction has to
 * come first. The slot is separate from the one ModuleEditor uses, although both hold an
 * EditActions, so binding or clearing one leaves the other as it was. The binding class wraps the
 * same static methods for scripts and converts their results to script values.
 */
#include "module/write/engine/module_composing.h"

#include "module/editor/edit_actions.h"
#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_slot.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"

namespace {

// The clearing callback is registered on the first fetch, after the slot itself exists. It needs
// no capture because the slot is static.
ModuleSlot<EditActions> &composingSlot()
{
    static ModuleSlot<EditActions> instance("_Composing");
    static const GlobalSlate::Member joined("ModuleSlot _Composing", [] { instance.clear(); });
    return instance;
}

} // namespace

ModuleComposing::ModuleComposing()
    : EngineModule(QStringLiteral("Composing"))
{ }

// Written by hand beside the binding map below. Renaming a member there leaves the old name in the
// help text until it is changed here too.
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
    composingSlot().clear();
}

void ModuleComposing::bindAction(EditActions *controller)
{
    composingSlot().bind(controller);
}

EditActions &ModuleComposing::composingController()
{
    return composingSlot().require();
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

// No content and empty content are different requests: the optional is handed on as it is, so an
// empty string is not turned into "use the active content".
void ModuleComposing::format(std::optional<QString> content)
{
    composingController().format(std::move(content));
    // Comes after the layout call, so a missing controller or a layout that throws leaves the
    // message unshown.
    Toasts::showInfo(QStringLiteral("排版完成"));
}

namespace {

using hetu::Value;
namespace args = script_args;

// Each lambda looks the controller up when the script calls it, so a binding made earlier works
// with the controller bound at that moment.
class ComposingClassBinding : public ModuleBinding
{
public:
    ComposingClassBinding()
        : ModuleBinding(QStringLiteral("_Composing"),
            {
                {QStringLiteral("_Composing.help"),
                    [](const QList<Value> &) { return Value::text(ModuleComposing::help()); }},
                {QStringLiteral("_Composing.isIndent"),
                    [](const QList<Value> &) {
                        // The whole lookup and query run inside guarded, so an unbound controller
                        // reaches the script as an error, not as false.
                        return args::guarded([] { return Value::boolean(ModuleComposing::isIndent()); });
                    }},
                {QStringLiteral("_Composing.isSingleSpace"),
                    [](const QList<Value> &) {
                        return args::guarded([] { return Value::boolean(ModuleComposing::isSingleSpace()); });
                    }},
                {QStringLiteral("_Composing.getKeepLine"),
                    [](const QList<Value> &) {
                        return args::guarded([] { return Value::integer(ModuleComposing::getKeepLine()); });
                    }},
                {QStringLiteral("_Composing.format"),
                    [](const QList<Value> &a) {
                        // format() and format(null) both give nullopt here, while format(5) raises
                        // before anything is laid out.
                        const std::optional<QString> content = args::optionalText(a, 0);
                        return args::guarded([&] {
                            ModuleComposing::format(content);
                            return Value();
                        });
                    }},
            })
    { }
};

} // namespace

std::shared_ptr<hetu::ExternalClass> ModuleComposing::getBinding() const
{
    return std::make_shared<ComposingClassBinding>();
}
