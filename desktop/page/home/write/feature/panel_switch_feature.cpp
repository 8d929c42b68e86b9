/*
 * Decides by the panel flag stored when the slot was last drawn; mayShow can refuse opening but is
 * not asked before hiding.
 */
#include "panel_switch_feature.h"

#include "module/write/engine/module_panel.h"
#include "module/write/shortcut.h"

QCoro::Task<void> PanelSwitchFeature::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!(shortcut->lastData.value_or(WriteData {}).*_shown)) {
        if (mayShow())
            ModulePanel::showPanel(_panel);
        co_return;
    }
    auto hiding = ModulePanel::hidePanel(_panel);
    co_await std::move(hiding);
}
