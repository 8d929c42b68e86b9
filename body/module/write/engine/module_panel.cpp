#include "module/write/engine/module_panel.h"

#include "module/write/engine/module_slot.h"
#include "module/write/write_page_action.h"

namespace {

ModuleSlot<WritePageAction> &slot()
{
    static ModuleSlot<WritePageAction> instance("_Panel");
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

QString ModulePanel::scriptDeclaration() const
{
    return declarationOf(QStringLiteral("_Panel"),
        {"help()", "  ", "showPanel(panel: str, [data: str?])", "    ", "updatePanel()", "",
            "hidePanel(panel: str)"});
}

QString ModulePanel::help()
{
    return helpText(QStringLiteral("Panel"), declareStatement());
}

void ModulePanel::unbindAction()
{
    slot().clear();
}

void ModulePanel::bindAction(WritePageAction *page)
{
    slot().bind(page);
}

WritePageAction &ModulePanel::pageAction()
{
    return slot().require();
}

void ModulePanel::showPanel(PanelName name)
{
    pageAction().showPanel(name);
}

QCoro::Task<void> ModulePanel::hidePanel(PanelName name)
{
    auto hiding = pageAction().hidePanel(name);
    co_await std::move(hiding);
}

void ModulePanel::updatePanel()
{
    pageAction().updatePanel();
}
