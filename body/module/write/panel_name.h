#pragma once

#include <QString>

#include <optional>

// The panels of the writing page that the writing tools open and close, in the page's order.
enum class PanelName { quickInput = 0, contents = 1, search = 2, correct = 3, plugin = 4 };

// The value's name ("search").
QString panelNameText(PanelName name);
// "PanelName." + the value's name.
QString toString(PanelName name);
// The panel of a value's name; none for any other text.
std::optional<PanelName> panelNameFromText(const QString &text);
