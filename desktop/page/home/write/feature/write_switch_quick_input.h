#pragma once

#include "activity_widget.h"
#include "panel_switch_feature.h"

using WriteSwitchQuickInputView = FlagActivityWidget<&WriteData::quickInputVisible,
    ActivityWidget::Tone::highlighted, ActivityWidget::Tone::normal>;

// 快捷输入: shows or hides the quick-input strip; the icon is highlighted while it shows.
class WriteSwitchQuickInput : public PanelSwitchFeature
{
public:
    explicit WriteSwitchQuickInput(const WriteFeature &identity)
        : PanelSwitchFeature(identity, PanelName::quickInput, &WriteData::quickInputVisible)
    { }

    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override
    {
        return buildView<WriteSwitchQuickInputView>(shortcut, parent);
    }
};
