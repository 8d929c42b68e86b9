#include "pages/splash_page.h"

#include "pages/startup_failure_screen.h"
#include "tool/app/app_lifecycle.h"
#include "tool/app/startup_fatal_error.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"

#include <QPainter>

SplashPage::SplashPage(QWidget *parent)
    : BaseState(parent)
{
    markAsPage();
}

void SplashPage::ready()
{
    BaseState::ready();
    init();
}

QCoro::Task<> SplashPage::init()
{
    AppLifecycle *lifecycle = appLifecycle();
    if (!lifecycle)
        co_return;
    std::exception_ptr error;
    bool fatal = false;
    try {
        co_await lifecycle->init();
        co_await lifecycle->launch();
    } catch (const StartupFatalError &) {
        error = std::current_exception();
        fatal = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    if (!fatal) {
        Toasts::showFail(BaseViewModel::errorText(error));
        co_return;
    }
    // Nothing works without the worker: the program's window gives way to the failure screen.
    auto *screen = new StartupFailureScreen(BaseViewModel::errorText(error), QStringLiteral("at launch"));
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(window()->size());
    screen->show();
    window()->hide();
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themes::colorBackground());
}
