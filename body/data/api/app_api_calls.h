/*
 * Pairs the path of each app service call with its extras, so that AppApi names a call and spells
 * no path. Every function builds a new ApiEndpoint through make, so extras set for one request do
 * not leak into another. The /oauth paths carry ignoreToken and the /primary paths do not, so a
 * new endpoint needs that choice made for it.
 */
#pragma once

#include "data/api/app_api.h"

// The endpoints of the app service with the extras that steer the stages.
namespace AppEndpoints {

// Returned by value, so checkUpdate can add a key to its own copy.
inline Json ignoreToken()
{
    return {{"ignoreToken", true}};
}

// Calls without special handling pass an empty object, so the extras are an object in every
// endpoint built here.
inline ApiEndpoint make(const char *path, Json extras = Json::object())
{
    return ApiService::endpoint(path, std::move(extras));
}

inline ApiEndpoint loginEasy()
{
    return make("/oauth/loginEasy", ignoreToken());
}
inline ApiEndpoint login()
{
    return make("/oauth/login", ignoreToken());
}
inline ApiEndpoint registerAccount()
{
    return make("/oauth/register", ignoreToken());
}
inline ApiEndpoint sendValidCode()
{
    return make("/oauth/validCode/send", ignoreToken());
}
inline ApiEndpoint checkValidCode()
{
    return make("/oauth/validCode/check", ignoreToken());
}
inline ApiEndpoint forgetSetPassword()
{
    return make("/oauth/forget", ignoreToken());
}
inline ApiEndpoint sendVerifyCode()
{
    return make("/primary/auth/verifyCode/send");
}
inline ApiEndpoint checkVerifyCode()
{
    return make("/primary/auth/verifyCode/check");
}
inline ApiEndpoint changePassword()
{
    return make("/primary/auth/password/change");
}
inline ApiEndpoint changeAccount()
{
    return make("/primary/auth/account/change");
}
inline ApiEndpoint verifyAccount()
{
    return make("/primary/auth/account/verify");
}
inline ApiEndpoint bindThirdAccount()
{
    return make("/primary/auth/account/third");
}
inline ApiEndpoint logout()
{
    return make("/primary/auth/logout");
}
inline ApiEndpoint refreshSToken()
{
    return make("/refreshSToken");
}

inline ApiEndpoint userInfo()
{
    return make("/primary/user/info");
}
inline ApiEndpoint modifyProfile()
{
    return make("/primary/user/profile/modify");
}
inline ApiEndpoint noticeList()
{
    return make("/primary/notice/list");
}
inline ApiEndpoint noticeBoard()
{
    // Only lifecycle is set, so unlike helpIssues this call does not carry ignoreToken.
    return make("/primary/notice/board", {{"lifecycle", true}});
}
inline ApiEndpoint noticeProfile()
{
    return make("/primary/notice/profile");
}
inline ApiEndpoint taskList()
{
    return make("/primary/task/taskbar");
}
inline ApiEndpoint submitTask()
{
    return make("/primary/task/submit");
}
inline ApiEndpoint goodsList()
{
    return make("/primary/props");
}
inline ApiEndpoint goodsInfo()
{
    return make("/primary/prop/info");
}
inline ApiEndpoint exchangeGoods()
{
    return make("/primary/prop/exchange");
}
inline ApiEndpoint deviceList()
{
    return make("/primary/device/list");
}
inline ApiEndpoint deleteDevice()
{
    return make("/primary/device/delete");
}
inline ApiEndpoint renameDevice()
{
    return make("/primary/device/rename");
}
inline ApiEndpoint uploadToken()
{
    return make("/primary/resource/token");
}
inline ApiEndpoint submitReport()
{
    return make("/primary/report/submit");
}
inline ApiEndpoint checkUpdate(bool lifecycle)
{
    // checkUpdate(true) gives {"ignoreToken": true, "lifecycle": true}; checkUpdate(false) gives
    // {"ignoreToken": true}, with the lifecycle key absent rather than false.
    Json extras = ignoreToken();
    if (lifecycle)
        extras["lifecycle"] = true;
    return make("/version/check", std::move(extras));
}
inline ApiEndpoint helpIssues()
{
    return make("/issue", {{"ignoreToken", true}, {"lifecycle", true}});
}

} // namespace AppEndpoints
