/*
 * Builds the phone check that comes before a new password and keeps it in step with the view
 * model. Edits, the request for a code and the press of the verify button are passed to the view
 * model; its changed signal leads to refresh, which updates the code button and the look of the
 * verify button.
 */
#include "forget_password_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "module/helper/feedback_helper.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/input/app_input.h"
#include "widget/input/country_code_select_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ForgetPasswordPage::ForgetPasswordPage(QWidget *parent)
    : StateOf<ForgetPasswordViewVm>(parent)
{
    markAsPage();
}

ForgetPasswordPage::~ForgetPasswordPage()
{
    // Called here because once the base class destructor runs, this class's members and overrides
    // are already gone.
    disposeState();
}

void ForgetPasswordPage::initState()
{
    using namespace LoginPageParts;
    QVBoxLayout *column = pageColumn(this);
    addCloseRow(column);
    addHeading(column, QStringLiteral("忘记密码"), QStringLiteral("请验证您的账号"),
        QStringLiteral("请输入您注册的手机号，完成验证"));

    // Fills the four members passed last, which are null until then; refresh needs the code button
    // and the verify handler needs the code field.
    addPhoneAndCode(
        column, QStringLiteral("请输入新的手机号"), vm(),
        [this](const QString &phone, const QString &code) { vm()->fieldsChanged(phone, code); },
        [this](const QString &phone) {
            detachLogged(vm()->sendValidCode(phone), QStringLiteral("ForgetPasswordViewVm.sendValidCode"));
        },
        _country, _phone, _code, _codeButton);
    column->addSpacing(24);

    _verify = new LoginButton(QStringLiteral("验证"), [this] {
        // Only the code is handed over; the view model learns the phone number from the two
        // callbacks above.
        detachLogged(vm()->checkCodeAndGoToSetPage(_code->text()),
            QStringLiteral("ForgetPasswordViewVm.checkCodeAndGoToSetPage"));
    });
    column->addWidget(_verify);
    column->addSpacing(10);
    column->addWidget(contactRow(QStringLiteral("未收到验证码？ 请 ")));
    column->addStretch();
    _backToLogin = new LoginLink(QStringLiteral("< 返回登录页"), [this] { vm()->back(); });
    _backToLogin->setColor(themes::colorText);
    column->addWidget(_backToLogin, 0, Qt::AlignHCenter);

    connect(vm(), &ForgetPasswordViewVm::changed, this, &ForgetPasswordPage::refresh);
    // Applies the starting state, as the signal reports only what changes afterwards.
    refresh();
}

void ForgetPasswordPage::refresh()
{
    // The text and the counting flag are read from the view model at each change, so the page
    // keeps no countdown of its own.
    LoginPageParts::showCodeButton(_codeButton, vm()->sendButtonText(), vm()->counting());
    _verify->setActiveLook(vm()->verifyEnabled());
}
