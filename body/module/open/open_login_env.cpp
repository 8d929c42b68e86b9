/*
 * Keeps one process-wide environment pointer without owning it: the installer must keep the object
 * alive, and installing null or the GlobalSlate callback clears it.
 */
#include "module/open/open_login_env.h"

#include "util/app_exception.h"
#include "util/global_slate.h"

namespace {

OpenLoginEnv *&installed()
{
    static OpenLoginEnv *env = nullptr;
    static const GlobalSlate::Member joined("OpenLoginEnv", [] { env = nullptr; });
    return env;
}

} // namespace

void OpenLoginEnv::install(OpenLoginEnv *env)
{
    installed() = env;
}

OpenLoginEnv &OpenLoginEnv::current()
{
    if (!installed())
        throw AppException(QStringLiteral("第三方登录暂不可用"));
    return *installed();
}

bool OpenLoginEnv::isInstalled()
{
    return installed() != nullptr;
}
