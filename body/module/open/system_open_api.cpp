/*
 * Refuses each login with an exception and has nothing to release.
 */
#include "module/open/system_open_api.h"

#include "util/app_exception.h"

QCoro::Task<LoginResult> SystemOpenApi::login()
{
    throw AppException(QStringLiteral("暂不支持该登录方式"));
    // Not reached, but the co_return makes this function a coroutine, so the exception arrives
    // where the task is awaited and not at the call.
    co_return LoginResult();
}

QCoro::Task<> SystemOpenApi::destroy()
{
    co_return;
}
