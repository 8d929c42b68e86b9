/*
 * Builds the code check that comes before a password change and shows its model's state. Typing
 * goes to the model, the code button starts a send, and the verify button hands over the typed
 * code. The model's changed signal runs refresh(), which updates only the two buttons.
 */
#include "modify_pass_word_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "module/account/master.h"
#include "tool/tasks/detach_logged.h"
#include "widget/button/stable_btn.h"
#include "widget/input/app_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ModifyPassWordPage::ModifyPassWordPage(QWidget *parent)
    : StateOf<ModifyPassWordPageVm>(parent)
{
    markAsPage();
}

ModifyPassWordPage::~ModifyPassWordPage()
{
    disposeState();
}

void ModifyPassWordPage::initState()
{
    using namespace LoginPageParts;
    QVBoxLayout *column = pageColumn(this);
    addCloseRow(column);
    // The phone number is read once, while the page is built; the hint does not follow a later
    // change.
    addHeading(column, QStringLiteral("安全验证"), QString(),
        QStringLiteral("短信验证码将发送至") + Master::phone() + QStringLiteral("，请注意查收"));
    column->addWidget(
        codeRow([this](const QString &code) { vm()->codeChanged(code); }, vm()->sendButtonText(),
            [this] {
                detachLogged(vm()->sendVerifyCode(), QStringLiteral("ModifyPassWordPageVm.sendVerifyCode"));
            },
            _code, _codeButton));
    column->addSpacing(24);
    // Each press passes on the text as it is then; the active look is not checked here.
    _verify = new LoginButton(QStringLiteral("验证"), [this] {
        detachLogged(vm()->checkVerifyCodeAndRouter(_code->text()),
            QStringLiteral("ModifyPassWordPageVm.checkVerifyCodeAndRouter"));
    });
    column->addWidget(_verify);
    column->addSpacing(10);
    column->addWidget(contactRow(QStringLiteral("未收到验证码? 请 ")));
    column->addStretch();
    // Connected once both buttons exist, because refresh() uses them without null checks.
    connect(vm(), &ModifyPassWordPageVm::changed, this, &ModifyPassWordPage::refresh);
    refresh();
}

void ModifyPassWordPage::refresh()
{
    LoginPageParts::showCodeButton(_codeButton, vm()->sendButtonText(), vm()->counting());
    _verify->setActiveLook(vm()->verifyEnabled());
}
