/*
 * Drives the home page's tabs and starts a silent update check once the page is ready.
 */
#include "home_page_vm.h"

#include "entity/po/account_po.h"
#include "model/app_version/app_version_model.h"
#include "module/account/master.h"

QList<BaseModel *> HomePageVm::createModels()
{
    return {new AppVersionModel};
}

void HomePageVm::ready()
{
    BaseHomePageVm::ready();
    versionModel()->checkUpdateSilent();
}

AppVersionModel *HomePageVm::versionModel() const
{
    return models<AppVersionModel>();
}

void HomePageVm::switchTab(int index)
{
    // Notices are never the current tab: the request goes out as a signal, or asks for sign-in
    // first, and _currentIndex stays unchanged.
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
