#pragma once

#include "activity_widget.h"
#include "panel_switch_feature.h"

using WriteSwitchCorrectView = FlagActivityWidget<&WriteData::correctMode, ActivityWidget::Tone::highlighted,
    ActivityWidget::Tone::normal>;

// 智能纠错: shows the proof-reading panel for a signed-in account only, or hides it; the icon is
// highlighted while it shows.
class WriteSwitchCorrect : public PanelSwitchFeature
{
public:
    explicit WriteSwitchCorrect(const WriteFeature &identity)
        : PanelSwitchFeature(identity, PanelName::correct, &WriteData::correctMode)
    { }

    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override
    {
        return buildView<WriteSwitchCorrectView>(shortcut, parent);
    }

protected:
    bool mayShow() const override;
};
