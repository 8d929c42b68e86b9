#pragma once

#include "module/write/panel_name.h"

// The panel at a position of the page; every index from `plugin` up is the plug-in panel.
inline PanelName panelNameOf(int index)
{
    return index >= int(PanelName::plugin) ? PanelName::plugin : PanelName(index < 0 ? 0 : index);
}
