#pragma once

// Guards of the online-only features.
class UserHelper
{
public:
    // True for a signed-in account; otherwise a toast says why the feature is closed
    // ("单机模式…" for the guest, "离线模式…" for an offline user) and the answer is false.
    static bool userServiceFunction();
    // True for a signed-in account; otherwise the login page opens and the answer is false.
    static bool checkUserLogin();
};
