/*
 * Builds the menu column and wires the account box to its actions. Signing in is passed on as a
 * signal of the home page's view model, logging out goes to this view's own model, and the shop
 * and help entries open their dialogs directly. All but signing in run as detached tasks, so the
 * column does not wait for them.
 */
#include "home_menu_view.h"

#include "desktop/page/home/master_info.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/user/help_center_dialog.h"
#include "desktop/page/home/user/stone_shop_dialog.h"
#include "desktop/page/home/vm/home_page_vm.h"
#include "tool/tasks/detach_logged.h"
#include "widget/display/themed_text.h"

#include <QPointer>
#include <QVBoxLayout>

HomeMenuView::HomeMenuView(HomePageVm &home, QWidget *parent)
    : StateOf<HomeMenuViewVm>(parent)
    , _home(home)
{
    setFixedWidth(columnWidth);
}

HomeMenuView::~HomeMenuView()
{
    disposeState();
}

void HomeMenuView::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 32, 0, 0);
    column->setSpacing(0);
    // The account box keeps the callbacks, so they hold guarded pointers and do nothing once the
    // view model they need is gone.
    QPointer<HomeMenuViewVm> model(vm());
    QPointer<HomePageVm> home(&_home);
    MasterInfo::Actions actions;
    actions.signIn = [home] {
        if (home)
            emit home->signInRequested();
    };
    actions.logout = [model] {
        if (model)
            detachLogged(model->logout(), QStringLiteral("HomeMenuViewVm.logout"));
    };
    actions.shop = [] { detachLogged(StoneShopDialog::showShop(), QStringLiteral("StoneShopDialog.show")); };
    actions.help
        = [] { detachLogged(HelpCenterDialog::showHelp(), QStringLiteral("HelpCenterDialog.show")); };
    _master = new MasterInfo(std::move(actions));
    column->addWidget(_master);
    auto *divider = ThemedText::divider();
    divider->setObjectName(QStringLiteral("MenuDivider"));
    column->addWidget(divider);
    _menu = new MenuList(_home);
    // The stretch of 1 gives the menu all the height that the account box and the divider leave.
    column->addWidget(_menu, 1);
}
