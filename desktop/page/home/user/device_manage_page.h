#pragma once

#include "desktop/page/home/user/vm/device_manage_page_vm.h"
#include "widget/page/base_state.h"
#include "widget/route/page_table.h"

class LocalRoute;
class QLabel;
class QVBoxLayout;
class ShelfMenu;
class StableBtn;

// "登录设备管理": the quota line and one row per device with its menu ("修改备注", "删除设备").
class DeviceManagePage : public StateOf<DeviceManagePageVm>
{
    Q_OBJECT

public:
    explicit DeviceManagePage(QWidget *parent = nullptr);
    ~DeviceManagePage() override;

    QLabel *totalLabel() const { return _total; }
    QWidget *upgradeButton() const { return _upgrade; }
    QWidget *exchangeButton() const { return _exchange; }
    // The device rows in the order shown.
    QList<QWidget *> rows() const { return _rowWidgets; }
    // The menu actions of a row, as the menu runs them.
    void renameDevice(const DeviceInfoDto &device);
    void removeDevice(const DeviceInfoDto &device);

protected:
    BaseViewModel *createVM() override { return new DeviceManagePageVm; }
    void initState() override;

private:
    void refresh();
    QWidget *deviceRow(const DeviceInfoDto &device);

    QLabel *_total = nullptr;
    QWidget *_upgrade = nullptr;
    QWidget *_upgradeDivider = nullptr;
    QWidget *_exchange = nullptr;
    QVBoxLayout *_list = nullptr;
    QList<QWidget *> _rowWidgets;
    ShelfMenu *_menu = nullptr;
};

// "/device_manage": a card of 432 x 581 over the window (black at 20 %) holding its own navigator
// (route id 6) whose page "/" is DeviceManagePage.
class DeviceManageRoute : public BaseState
{
    Q_OBJECT

public:
    explicit DeviceManageRoute(QWidget *parent = nullptr);
    ~DeviceManageRoute() override;

    static PageDefinition getPage();
    LocalRoute *localRoute() const { return _route; }

protected:
    void initState() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_card = nullptr;
    LocalRoute *_route = nullptr;
};
