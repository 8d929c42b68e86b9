/*
 * Runs start-up behind a plain background and stays on screen when it fails. Once the page is
 * ready, init() awaits the lifecycle's init() and then launch(); an exception from either one ends
 * in showFailure(), which creates its layout and widgets only at that point.
 */
#include "pages/splash_page.h"

#include "pages/startup_failure_screen.h"
#include "tool/app/app_lifecycle.h"
#include "tool/log/common_log.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/scaffold/window_caption.h"

#include <QPainter>
#include <QVBoxLayout>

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
        // Caught here because ready() does not wait for init() and would not see the exception.
        error = std::current_exception();
    }
    if (error) {
        // Looked up again, as the lifecycle may have gone during the waits.
        if (AppLifecycle *failed = appLifecycle())
            failed->markStartupFailed();
        const QString text = BaseViewModel::errorText(error);
        CommonLog::logError(QStringLiteral("SplashPage.init:") + text);
        Toasts::showFail(text);
        showFailure(text);
    }
}

void SplashPage::showFailure(const QString &error)
{
    // A second failure keeps the first screen; a widget can hold only one layout.
    if (findChild<StartupFailureScreen *>())
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *caption = new WindowCaption(32, false, this);
    auto *screen = new StartupFailureScreen(error, QStringLiteral("at init"), this);
    layout->addWidget(caption);
    layout->addWidget(screen, 1);
    caption->show(); // the page is already shown in its window
    screen->show();
    emit failureShown();
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themes::colorBackground());
}
