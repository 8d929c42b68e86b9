#include "home_page_vm.h"

#include "entity/po/account_po.h"
#include "module/account/master.h"

void HomePageVm::switchTab(int index)
{
    if (index == noticeIndex) {
        if (AccountPo::isSignedInToken(Master::token()))
            emit noticesRequested();
        else
            emit signInRequested();
        return;
    }
    if (index < 0 || index >= tabCount || index == _currentIndex)
        return;
    _currentIndex = index;
    emit currentIndexChanged(index);
}
