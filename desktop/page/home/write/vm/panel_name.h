#pragma once

// The panels of the writing page that the writing tools open and close; every index from `plugin`
// up is the plug-in panel.
enum class PanelName { quickInput = 0, contents = 1, search = 2, correct = 3, plugin = 4 };

inline PanelName panelNameOf(int index)
{
    return index >= int(PanelName::plugin) ? PanelName::plugin : PanelName(index < 0 ? 0 : index);
}
