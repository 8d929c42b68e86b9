#pragma once

#include "module/open/open_config.h"
#include "module/open/open_login_window.h"

#include <memory>

// What the external sign-in needs of the platform: the web-view windows, whether they can run, the
// folder of their profile, and the deployment settings. The program installs its own at start; a
// test installs one with windows it drives. Without one the external sign-in fails with a message.
class OpenLoginEnv
{
public:
    virtual ~OpenLoginEnv() = default;

    virtual bool isWebViewAvailable() const = 0;
    // Throws with a message for the author when the window cannot be made.
    virtual std::unique_ptr<OpenLoginWindow> createWindow(const OpenLoginWindow::Spec &spec) = 0;
    virtual QString webviewPath() const = 0;
    virtual OpenConfig config() const = 0;

    static void install(OpenLoginEnv *env);
    // The installed platform; throws "第三方登录暂不可用" when there is none.
    static OpenLoginEnv &current();
    static bool isInstalled();
};
