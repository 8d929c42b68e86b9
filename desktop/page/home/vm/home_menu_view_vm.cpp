/*
 * Signs the account out and, on success, empties the right-hand view and confirms it.
 */
#include "home_menu_view_vm.h"

#include "module/account/master.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"

QCoro::Task<> HomeMenuViewVm::logout()
{
    QPointer<HomeMenuViewVm> self(this);
    std::exception_ptr error;
    try {
        auto leaving = Master::logout();
        co_await std::move(leaving);
    } catch (...) {
        error = std::current_exception();
    }
    // Checked before either outcome is handled, since both use this object to show a message.
    if (!self)
        co_return;
    if (error) {
        handleError(errorText(error));
        co_return;
    }
    EventBus::instance().send(MineRightChangeEvent(MineRightView::empty));
    showInfo(QStringLiteral("已退出登录"));
}
