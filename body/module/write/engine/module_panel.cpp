/*
 * Gives scripts the "_Panel" module, which shows, hides and updates panels of the writing page.
 * The page sits in one process-wide slot that bindAction fills and unbindAction empties; each
 * operation fetches it through pageAction and forwards to it, raising when the slot is empty.
 * PanelClassBinding turns the script's panel text into a PanelName before calling the same static
 * operations.
 */
#include "module/write/engine/module_panel.h"

#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_slot.h"
#include "module/write/engine/script_pending.h"
#include "module/write/write_page_action.h"
#include "util/global_slate.h"

namespace {

// The slot is built before its clearing function is registered with GlobalSlate, and both happen
// once, on first use.
ModuleSlot<WritePageAction> &panelSlot()
{
    static ModuleSlot<WritePageAction> instance("_Panel");
    static const GlobalSlate::Member joined("ModuleSlot _Panel", [] { instance.clear(); });
    return instance;
}

} // namespace

ModulePanel::ModulePanel()
    : EngineModule(QStringLiteral("Panel"))
{ }

QString ModulePanel::declareStatement()
{
    return declarationOf(QStringLiteral("_Panel"),
        {"help()", "  ", "showPanel()", "    ", "updatePanel()", "", "hidePanel()"});
}

// The text put in front of a script, with the parameters that calls from a script pass. It differs
// from declareStatement, which feeds help and getDeclareStatement, so a change to a signature may
// be needed in both.
QString ModulePanel::scriptDeclaration() const
{
    return declarationOf(QStringLiteral("_Panel"),
        {"help()", "  ", "showPanel(panel: str, [data])", "    ", "updatePanel()", "",
            "hidePanel(panel: str)"});
}

QString ModulePanel::help()
{
    return helpText(QStringLiteral("Panel"), declareStatement());
}

void ModulePanel::unbindAction()
{
    panelSlot().clear();
}

void ModulePanel::bindAction(WritePageAction *page)
{
    panelSlot().bind(page);
}

WritePageAction &ModulePanel::pageAction()
{
    return panelSlot().require();
}

void ModulePanel::showPanel(PanelName name)
{
    pageAction().showPanel(name);
}

// The page is looked up inside the coroutine, so an unbound slot is reported through the task and
// not at the call.
QCoro::Task<void> ModulePanel::hidePanel(PanelName name)
{
    auto hiding = pageAction().hidePanel(name);
    co_await std::move(hiding);
}

void ModulePanel::updatePanel()
{
    pageAction().updatePanel();
}

namespace {

using hetu::Value;
namespace args = script_args;

class PanelClassBinding : public ModuleBinding
{
public:
    PanelClassBinding()
        : ModuleBinding(QStringLiteral("_Panel"),
            {
                {QStringLiteral("_Panel.help"),
                    [](const QList<Value> &) { return Value::text(ModulePanel::help()); }},
                {QStringLiteral("_Panel.showPanel"),
                    [](const QList<Value> &a) {
                        // The name is converted before guarded is entered, so a failure of the
                        // conversion does not pass through guarded.
                        const PanelName name = args::panel(a, 0);
                        return args::guarded([&] {
                            ModulePanel::showPanel(name);
                            return Value();
                        });
                    }},
                {QStringLiteral("_Panel.updatePanel"),
                    [](const QList<Value> &) {
                        return args::guarded([] {
                            ModulePanel::updatePanel();
                            return Value();
                        });
                    }},
                {QStringLiteral("_Panel.hidePanel"),
                    [](const QList<Value> &a) {
                        const PanelName name = args::panel(a, 0);
                        return args::guarded([&] {
                            // Raises at once when no page is bound; without it the failure would
                            // wait in the pending value until the script awaits it.
                            ModulePanel::pageAction();
                            return ScriptPending::of(ModulePanel::hidePanel(name));
                        });
                    }},
            })
    { }
};

} // namespace

std::shared_ptr<hetu::ExternalClass> ModulePanel::getBinding() const
{
    return std::make_shared<PanelClassBinding>();
}
