/*
 * Opens the pages of the sign-in window and turns their closing results into typed answers. Each
 * goto method completes when its page closes, so a caller can await it like a question. gotoWindow
 * opens the window itself; the other goto methods pass routeId to reach the navigator inside it.
 */
#include "login_routes.h"

#include "tool/route/route.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"

QCoro::Task<bool> LoginRoutes::gotoWindow(QString initialPage)
{
    auto routing = Routes::routeTo(window, initialPage);
    const QVariant result = co_await std::move(routing);
    // A window closed without a result gives an invalid QVariant, which toBool() reads as false.
    co_return result.toBool();
}

QCoro::Task<QString> LoginRoutes::gotoRegister()
{
    auto routing = Routes::routeTo(registerPassword, {}, true, routeId);
    const QVariant result = co_await std::move(routing);
    // An invalid QVariant reads as an empty string, so callers test isEmpty() to see that no
    // password was chosen.
    co_return result.toString();
}

QCoro::Task<> LoginRoutes::gotoForgetPassword()
{
    auto routing = Routes::routeTo(forgetPassword, {}, true, routeId);
    co_await std::move(routing);
}

QCoro::Task<bool> LoginRoutes::gotoForgetSetPassword(QString ticket)
{
    auto routing = Routes::routeTo(forgetSetPassword, ticket, true, routeId);
    const QVariant result = co_await std::move(routing);
    co_return result.toBool();
}

QCoro::Task<bool> LoginRoutes::gotoBindAccount(ThirdRegisterData data)
{
    auto routing = Routes::routeTo(bindAccount, QVariant::fromValue(data), true, routeId);
    const QVariant result = co_await std::move(routing);
    co_return result.toBool();
}

QCoro::Task<> LoginRoutes::gotoModifyPasswordSure(QString ticket)
{
    auto routing = Routes::routeTo(modifyPasswordSure, ticket, true, routeId);
    co_await std::move(routing);
}

QCoro::Task<> LoginRoutes::gotoModifyPhone(QString verifyTicket)
{
    auto routing = Routes::routeTo(modifyPhone, verifyTicket, true, routeId);
    co_await std::move(routing);
}

void LoginRoutes::closeWindow()
{
    RouteNavigator *root = Routes::root();
    if (!root)
        return;
    for (Route *route : root->routes()) {
        if (route->name() == window) {
            root->remove(route);
            // Returns at once, so the loop does not go on over routes after one was removed.
            return;
        }
    }
}

void LoginRoutes::backToLogin()
{
    RouteNavigator *navigator = Routes::nested(routeId);
    // A missing navigator, as when the window is closed, ends the loop before the first pop.
    while (navigator && navigator->canPop())
        navigator->pop();
}
