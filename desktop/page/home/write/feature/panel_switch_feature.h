#pragma once

#include "activity_feature.h"
#include "module/write/panel_name.h"
#include "module/write/write_data.h"

// The switch of one panel of the writing page: a click shows the panel while the slot last drew it
// hidden, else hides it.
class PanelSwitchFeature : public ActivityFeature
{
public:
    PanelSwitchFeature(const WriteFeature &identity, PanelName panel, bool WriteData::*shown)
        : ActivityFeature(identity)
        , _panel(panel)
        , _shown(shown)
    { }

    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;

protected:
    // Whether the panel may open now (a refusal tells the author why); the base always lets it.
    virtual bool mayShow() const { return true; }

private:
    PanelName _panel;
    bool WriteData::*_shown;
};
