#pragma once

#include "custom_menu_controller.h"
#include "menu_data.h"
#include "menu_position.h"

#include <QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

// How a menu panel looks and reacts.
struct MenuPanelOptions
{
    double width = 100;
    std::optional<double> height = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    QPointF offset = {};
    MenuPosition position = MenuPosition::bottomAlignLeft;
    std::optional<double> itemExtent = std::nullopt;
    QMargins itemPadding = QMargins(16, 0, 16, 0);
    std::optional<QColor> background = std::nullopt;
    // Replaces opening the menu on a primary click.
    std::function<void()> onTap = {};
    bool enablePress = true;
    bool enablePointer = false;
    std::function<void()> onShow = {};
    std::function<void()> onHide = {};
};

// A view (the anchor) that opens a floating list of entries next to itself when clicked, or at the
// pointer on a right click. The list lives in the window above everything and closes on a click
// outside it, on a tap of an entry with an action, or through the controller.
class MenuPanel : public QWidget
{
    Q_OBJECT

public:
    using Options = MenuPanelOptions;
    using Builder = std::function<QCoro::Task<MenuData>()>;

    static constexpr int outsideDisableMs = 300;

    MenuPanel(QWidget *anchor, Builder builder, Options options = {},
        CustomMenuController *controller = nullptr, QWidget *parent = nullptr);
    ~MenuPanel() override;

    CustomMenuController *controller() const { return _controller; }
    // The open list, or none.
    QWidget *menuView() const { return _menu; }
    int scrollOffset() const;
    QList<QWidget *> entryViews() const { return _entries; }
    bool isEnabledForPress() const { return _enabled; }
    // Where the last menu was laid out, in window coordinates.
    static QRectF lastMenuRect();
    // Whether the list of a menu panel is open in the window.
    static bool openIn(const QWidget *window);

    // What a primary click on the anchor does.
    void onTap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateView();
    QCoro::Task<> showMenu(std::optional<QPointF> position);
    void hideMenu();
    void layoutMenu();
    QWidget *buildMenu(const MenuData &data);

    QWidget *_anchor;
    Builder _builder;
    Options _options;
    QPointer<CustomMenuController> _controller;
    bool _ownController = false;
    QPointer<QWidget> _menu;
    QPointer<QScrollArea> _scroll;
    QList<QWidget *> _entries;
    std::optional<QPointF> _explicit;
    bool _enabled = true;
    int _openGeneration = 0;
};
