#pragma once

#include "module/open/open_api.h"
#include "module/open/open_platform.h"

#include <QCoroTask>

#include <memory>

// The entry of the external sign-in: a new adapter per attempt, and whether the web-view windows can
// run at all.
class OpenThird
{
public:
    // A new adapter on every call: the system adapter, QQ, WeChat or Weibo.
    static std::unique_ptr<OpenApi> newInstance(OpenPlatform platform);

    // True when the web-view windows can run; otherwise the author is told ("第三方登录") and offered
    // the runtime's download page, and the answer is false.
    static QCoro::Task<bool> checkOpenLogin();
};
