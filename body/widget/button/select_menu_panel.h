#pragma once

#include "menu_panel/menu_panel.h"
#include "tool/theme/text_style.h"

#include <QVariant>

#include <functional>

// The program's menu: a menu panel with the standard values.
class AppMenuPanel : public MenuPanel
{
    Q_OBJECT

public:
    AppMenuPanel(QWidget *anchor, Builder builder, MenuPanelOptions options = {},
        CustomMenuController *controller = nullptr, QWidget *parent = nullptr);
};

// The choices of a drop-down and the current one (-1 for none).
struct SelectMenuData
{
    int selectedIndex = -1;
    QVariantList items;
};

struct SelectMenuOptions
{
    double width = 160;
    bool supportTwoText = false;
    std::function<QString(const QVariant &)> itemFormatter = {};
    std::function<QString(const QVariant &)> secondItemFormatter = {};
    std::function<QWidget *(const QVariant &)> itemWidgetBuilder = {};
    // The texts' styles, asked whenever an entry is made or the theme switches (none: `overline`).
    std::function<TextStyle()> firstStyle = {};
    std::function<TextStyle()> secondStyle = {};
};

// A drop-down that shows one or two texts per entry and marks the current choice.
class SelectMenuPanel : public AppMenuPanel
{
    Q_OBJECT

public:
    SelectMenuPanel(QWidget *anchor, std::function<QCoro::Task<SelectMenuData>()> dataBuilder, QPointF offset,
        std::function<void(const QVariant &)> onSelected,
        MenuPosition position = MenuPosition::bottomAlignLeft, SelectMenuOptions options = {},
        QWidget *parent = nullptr);

    // The entries of one opening (also used by the panel itself).
    static MenuData buildEntries(const SelectMenuData &data, const SelectMenuOptions &options,
        const std::function<void(const QVariant &)> &onSelected);

private:
    static QCoro::Task<MenuData> loadEntries(std::function<QCoro::Task<SelectMenuData>()> dataBuilder,
        SelectMenuOptions options, std::function<void(const QVariant &)> onSelected);
};
