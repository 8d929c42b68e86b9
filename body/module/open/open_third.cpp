/*
 * Picks the adapter for a platform, and checks before a sign-in whether the web-view windows can
 * run, offering the runtime's download page if they cannot.
 */
#include "module/open/open_third.h"

#include "module/open/open_login_env.h"
#include "module/open/qq_open_api.h"
#include "module/open/system_open_api.h"
#include "module/open/wb_open_api.h"
#include "module/open/wx_open_api.h"
#include "tool/app/app_lifecycle.h"
#include "tool/route/routes.h"

std::unique_ptr<OpenApi> OpenThird::newInstance(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::qq:
        return std::make_unique<QQOpenApi>();
    case OpenPlatform::wx:
        return std::make_unique<WXOpenApi>();
    case OpenPlatform::wb:
        return std::make_unique<WBOpenApi>();
    case OpenPlatform::systemLogin:
        break;
    }
    // The system adapter is also the fallback for a value outside the enum, so the caller gets an
    // adapter whose login() fails with a message, never a null pointer.
    return std::make_unique<SystemOpenApi>();
}

QCoro::Task<bool> OpenThird::checkOpenLogin()
{
    // Without an installed platform the adapters say so themselves.
    if (!OpenLoginEnv::isInstalled() || OpenLoginEnv::current().isWebViewAvailable())
        co_return true;
    // Copied before the waits below, so the address used after the prompt does not depend on the
    // environment still being installed then.
    const QString download = OpenLoginEnv::current().config().webRuntimeUrl;
    AppLifecycle *lifecycle = appLifecycle();
    if (!lifecycle)
        co_return false;
    const QString content = QStringLiteral("电脑未安装：~{color:FF45D193}Microsoft Edge WebView2~\n\n"
                                           "请前往 *微软官网* 下载 ~{color:FF45D193}WebView2~ 运行时程序");
    auto asking = lifecycle->showPromptSafe(QStringLiteral("第三方登录"), content);
    const bool go = co_await std::move(asking);
    if (go && !download.isEmpty()) {
        auto opening = Routes::launch(download);
        co_await std::move(opening);
    }
    // Opening the page does not install the runtime, so the answer stays false even when the
    // author agreed. A later call checks again.
    co_return false;
}
