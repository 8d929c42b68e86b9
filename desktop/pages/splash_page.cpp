#include "pages/splash_page.h"

#include "tool/app/app_lifecycle.h"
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
    try {
        co_await lifecycle->init();
        co_await lifecycle->launch();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        Toasts::showFail(BaseViewModel::errorText(error));
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themes::colorBackground());
}
