/*
 * Both guards ask Master for the login state and differ only in how they refuse; the caller must
 * give up its action on false.
 */
#include "module/helper/user_helper.h"

#include "module/account/master.h"
#include "tool/app/app_services.h"
#include "tool/toast/toasts.h"

bool UserHelper::userServiceFunction()
{
    if (Master::isUserLogged())
        return true;
    Toasts::showInfo(Master::isAloneMode() ? QStringLiteral("单机模式无法使用该功能，请登录账号")
                                           : QStringLiteral("离线模式无法使用该功能，请重新登录"));
    return false;
}

bool UserHelper::checkUserLogin()
{
    if (Master::isUserLogged())
        return true;
    AppServices::instance().gotoLogin();
    return false;
}
