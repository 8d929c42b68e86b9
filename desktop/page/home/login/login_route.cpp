/*
 * Hosts the sign-in pages in a card over the dimmed main window. The page data picks the first
 * page, and a navigator inside the card, with its own route id, then switches between the pages of
 * the table. Back actions go to that navigator by its id, and teardown deletes it before the
 * route's own state.
 */
#include "login_route.h"

#include "bind_account_page.h"
#include "desktop/page/home/login/vm/login_routes.h"
#include "forget_password_page.h"
#include "forget_set_password_page.h"
#include "login_page.h"
#include "login_page_parts.h"
#include "modify_pass_word_page.h"
#include "modify_pass_word_sure_page.h"
#include "modify_phone_page.h"
#include "register_page.h"
#include "tool/route/routes.h"
#include "verify_password_page.h"
#include "verify_phone_page.h"
#include "widget/route/local_route.h"
#include "widget/scaffold/box_decoration.h"
#include "widget/scaffold/dialog_panel.h"

#include <QPainter>
#include <QVBoxLayout>

LoginRoute::LoginRoute(QWidget *parent)
    : BaseState(parent)
{
    markAsPage();
}

LoginRoute::~LoginRoute()
{
    // The pages go before the route: their view models may still talk to it.
    delete _route;
    // Cleared so that nothing run by disposeState() can reach the deleted navigator. Deleting it
    // also took it out of the card's children, so the card will not delete it again.
    _route = nullptr;
    disposeState();
}

QCoro::Task<bool> LoginRoute::go(QString initialPage)
{
    auto opening = LoginRoutes::gotoWindow(std::move(initialPage));
    // Waits until the opened window's task ends and passes its result on to the caller.
    co_return co_await std::move(opening);
}

PageDefinition LoginRoute::getPage()
{
    return {LoginRoutes::window, [] { return new LoginRoute; }, PageTransition::Fade, 300, false};
}

// The entries hold factories, so making the table creates no page; a page is built when its
// factory is called.
PageTable LoginRoute::pages()
{
    return PageTable({
        {LoginRoutes::login, [] { return new LoginPage; }, PageTransition::None, 0, true},
        {LoginRoutes::forgetPassword, [] { return new ForgetPasswordPage; }, PageTransition::None, 0, true},
        {LoginRoutes::registerPassword, [] { return new RegisterPage; }, PageTransition::None, 0, true},
        {LoginRoutes::forgetSetPassword, [] { return new ForgetSetPasswordPage; }, PageTransition::None, 0,
            true},
        {LoginRoutes::bindAccount, [] { return new BindAccountPage; }, PageTransition::None, 0, true},
        {LoginRoutes::modifyPassword, [] { return new ModifyPassWordPage; }, PageTransition::None, 0, true},
        {LoginRoutes::modifyPasswordSure, [] { return new ModifyPassWordSurePage; }, PageTransition::None, 0,
            true},
        {LoginRoutes::verifyPassword, [] { return new VerifyPasswordPage; }, PageTransition::None, 0, true},
        {LoginRoutes::verifyPhone, [] { return new VerifyPhonePage; }, PageTransition::None, 0, true},
        {LoginRoutes::modifyPhone, [] { return new ModifyPhonePage; }, PageTransition::None, 0, true},
    });
}

void LoginRoute::initState()
{
    const QString first = pageData().toString();
    // Page data that is missing or not convertible to text gives an empty string, which leads to
    // the sign-in page.
    _initialPage = first.isEmpty() ? LoginRoutes::login : first;
    _card = new DialogPanel(this);
    _card->setFixedSize(LoginPageParts::cardWidth, LoginPageParts::cardHeight);
    _route = new LocalRoute(LoginRoutes::routeId, pages(), _initialPage, {}, _card);
    auto *layout = new QVBoxLayout(_card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_route);
}

bool LoginRoute::escape()
{
    Routes::routeBack(QVariant(), LoginRoutes::routeId);
    // Reports the key as handled in every case, whatever the back action did.
    return true;
}

void LoginRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 0x33 is 51 of 255, so a fifth of the black covers the page below.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x33));
}

void LoginRoute::resizeEvent(QResizeEvent *event)
{
    BaseState::resizeEvent(event);
    // A resize can arrive before initState() has made the card. In a window of 1000 x 700 the card
    // goes to (314, 63); in one smaller than the card the offsets turn negative, cutting it
    // equally at both sides.
    if (_card)
        _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
}
