#include "write_switch_correct.h"

#include "module/helper/user_helper.h"
#include "module/write/engine/module_panel.h"

ActivityWidget::Body WriteSwitchCorrectView::buildBody(const WriteData &data) const
{
    return {glyph(), data.correctMode ? Tone::highlighted : Tone::normal};
}

QWidget *WriteSwitchCorrect::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new WriteSwitchCorrectView(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteSwitchCorrect::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!shortcut->lastData.value_or(WriteData {}).correctMode) {
        if (UserHelper::userServiceFunction())
            ModulePanel::showPanel(PanelName::correct);
        co_return;
    }
    auto hiding = ModulePanel::hidePanel(PanelName::correct);
    co_await std::move(hiding);
}
