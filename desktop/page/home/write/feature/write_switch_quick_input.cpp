/*
 * Toggles the quick-input panel by the flag in the shortcut's last data, the same flag that picks
 * the icon's tone.
 */
#include "write_switch_quick_input.h"

#include "module/write/engine/module_panel.h"

ActivityWidget::Body WriteSwitchQuickInputView::buildBody(const WriteData &data) const
{
    return {glyph(), data.quickInputVisible ? Tone::highlighted : Tone::normal};
}

QWidget *WriteSwitchQuickInput::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new WriteSwitchQuickInputView(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteSwitchQuickInput::onClick(std::shared_ptr<Shortcut> shortcut)
{
    // Without any data yet a default WriteData decides; a false flag shows the panel and ends
    // here, a true one awaits the hiding.
    if (!shortcut->lastData.value_or(WriteData {}).quickInputVisible) {
        ModulePanel::showPanel(PanelName::quickInput);
        co_return;
    }
    auto hiding = ModulePanel::hidePanel(PanelName::quickInput);
    co_await std::move(hiding);
}
