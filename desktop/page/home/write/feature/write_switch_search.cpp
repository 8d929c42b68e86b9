/*
 * Toggles the search panel by the flag in the shortcut's last data, the same flag that picks the
 * icon's tone.
 */
#include "write_switch_search.h"

#include "module/write/engine/module_panel.h"

ActivityWidget::Body WriteSwitchSearchView::buildBody(const WriteData &data) const
{
    return {glyph(), data.searchMode ? Tone::highlighted : Tone::normal};
}

QWidget *WriteSwitchSearch::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new WriteSwitchSearchView(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteSwitchSearch::onClick(std::shared_ptr<Shortcut> shortcut)
{
    // Without any data yet a default WriteData decides; false shows the panel and ends here, true
    // awaits the hiding.
    if (!shortcut->lastData.value_or(WriteData {}).searchMode) {
        ModulePanel::showPanel(PanelName::search);
        co_return;
    }
    auto hiding = ModulePanel::hidePanel(PanelName::search);
    co_await std::move(hiding);
}
