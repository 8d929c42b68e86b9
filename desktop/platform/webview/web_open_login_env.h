#pragma once

#include "module/open/open_login_env.h"

// The program's platform of the external sign-in: Qt WebEngine windows with their profile in the
// folder "webview" of the data folder, and the deployment settings of this build.
class WebOpenLoginEnv : public OpenLoginEnv
{
public:
    bool isWebViewAvailable() const override;
    std::unique_ptr<OpenLoginWindow> createWindow(const OpenLoginWindow::Spec &spec) override;
    QString webviewPath() const override;
    OpenConfig config() const override;
};
