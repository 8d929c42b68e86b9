#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// One menu entry: a text, or (with a builder) a view of its own whose name is not drawn.
struct TextMenuItem
{
    QString name;
    std::optional<QColor> color = std::nullopt;
    std::optional<int> fontSize = std::nullopt;
    std::function<void()> onTap = {};
    // Set for custom entries: makes the entry's view.
    std::function<QWidget *()> builder = {};

    bool isCustom() const { return static_cast<bool>(builder); }
};

// A custom entry: drawn by its builder; callers leave the name empty.
inline TextMenuItem CustomMenuItem(std::function<QWidget *()> builder, std::function<void()> onTap = {})
{
    return TextMenuItem {QString(), std::nullopt, std::nullopt, std::move(onTap), std::move(builder)};
}

// The content of one opening of a menu.
struct MenuData
{
    QList<TextMenuItem> items;
    // The entry to scroll to when the menu opens.
    std::optional<int> selectedIndex = std::nullopt;
};
