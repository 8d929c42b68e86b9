#pragma once

#include "activity_widget.h"
#include "panel_switch_feature.h"

using WriteSwitchSearchView = FlagActivityWidget<&WriteData::searchMode, ActivityWidget::Tone::highlighted,
    ActivityWidget::Tone::normal>;

// 查找替换: shows or hides the find bar; the icon is highlighted while it shows.
class WriteSwitchSearch : public PanelSwitchFeature
{
public:
    explicit WriteSwitchSearch(const WriteFeature &identity)
        : PanelSwitchFeature(identity, PanelName::search, &WriteData::searchMode)
    { }

    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override
    {
        return buildView<WriteSwitchSearchView>(shortcut, parent);
    }
};
