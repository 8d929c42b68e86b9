#pragma once

#include "desktop/page/home/vm/home_menu_view_vm.h"
#include "widget/page/base_state.h"

class HomePageVm;
class MasterInfo;
class MenuList;

// The home frame's left column, 200 px wide: room for the window caption, the account box, a
// divider and the menu entries.
class HomeMenuView : public StateOf<HomeMenuViewVm>
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 200;

    HomeMenuView(HomePageVm &home, QWidget *parent = nullptr);
    ~HomeMenuView() override;

    MasterInfo *masterInfo() const { return _master; }
    MenuList *menuList() const { return _menu; }

protected:
    BaseViewModel *createVM() override { return new HomeMenuViewVm; }
    void initState() override;

private:
    HomePageVm &_home;
    MasterInfo *_master = nullptr;
    MenuList *_menu = nullptr;
};
