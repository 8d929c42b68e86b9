/*
 * Translates panels to names and back through one table indexed by the enum value, so its order
 * has to follow the enum.
 */
#include "module/write/panel_name.h"

#include <array>

namespace {

constexpr std::array<const char *, 5> names {"quickInput", "contents", "search", "correct", "plugin"};

} // namespace

QString panelNameText(PanelName name)
{
    return QString::fromLatin1(names[std::size_t(name)]);
}

QString toString(PanelName name)
{
    return QStringLiteral("PanelName.") + panelNameText(name);
}

std::optional<PanelName> panelNameFromText(const QString &text)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The match is exact, so "PanelName.search" finds nothing.
        if (text == QLatin1String(names[i]))
            return PanelName(i);
    }
    return std::nullopt;
}
