/*
 * Builds the form in which a new password is typed twice. The ticket is taken from the page data
 * once, and a press of the confirm button sends it along with both texts. Each edit reports both
 * texts to the view model, whose changed signal leads to refresh.
 */
#include "forget_set_password_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "eye_button.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/input/app_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ForgetSetPasswordPage::ForgetSetPasswordPage(QWidget *parent)
    : StateOf<ForgetSetPasswordPageVm>(parent)
{
    markAsPage();
}

ForgetSetPasswordPage::~ForgetSetPasswordPage()
{
    disposeState();
}

void ForgetSetPasswordPage::initState()
{
    using namespace LoginPageParts;
    // Stored in a member because the confirm handler needs it long after initState has returned.
    _ticket = pageData().toString();
    QVBoxLayout *column = pageColumn(this);
    addCloseRow(column);
    addHeading(column, QStringLiteral("为了安全，"), QStringLiteral("请设置新的账号密码"),
        QStringLiteral("请输入6-20位英文或数字，不支持特殊字符"));

    // One callback serves both fields. It ignores its argument and reads the two widgets, since
    // the view model is given both texts together.
    auto fieldsChanged = [this](const QString &) {
        // _repeat is still null while the first row is being built, so a change reported that
        // early is passed over.
        if (_password && _repeat)
            vm()->fieldsChanged(_password->text(), _repeat->text());
    };
    // Sets _password and its eye, which the callbacks and refresh rely on.
    column->addWidget(passwordRow(
        QStringLiteral("请输入新密码"), fieldsChanged, _password, [this] { vm()->togglePasswordVisible(); },
        &_passwordEye));
    column->addSpacing(14);
    column->addWidget(passwordRow(
        QStringLiteral("请再次输入新密码"), fieldsChanged, _repeat, [this] { vm()->toggleRepeatVisible(); },
        &_repeatEye));
    column->addSpacing(24);
    _confirm = new LoginButton(QStringLiteral("确认"), [this] {
        detachLogged(vm()->modifyPassword(_password->text(), _repeat->text(), _ticket),
            QStringLiteral("ForgetSetPasswordPageVm.modifyPassword"));
    });
    column->addWidget(_confirm);
    column->addStretch();
    // Back past the first page, to the sign-in page.
    _backToLogin = new LoginLink(QStringLiteral("< 返回登录页"), [] { LoginRoutes::backToLogin(); });
    _backToLogin->setColor(themes::colorText);
    column->addWidget(_backToLogin, 0, Qt::AlignHCenter);

    connect(vm(), &ForgetSetPasswordPageVm::changed, this, &ForgetSetPasswordPage::refresh);
    refresh();
}

void ForgetSetPasswordPage::refresh()
{
    // Each field has its own visibility flag, so showing one password leaves the other as it was.
    LoginPageParts::setSecret(_password->field(), vm()->passwordVisible());
    LoginPageParts::setSecret(_repeat->field(), vm()->repeatVisible());
    _passwordEye->setOpen(vm()->passwordVisible());
    _repeatEye->setOpen(vm()->repeatVisible());
    _confirm->setActiveLook(vm()->confirmEnabled());
}
