/*
 * Asks for the account password and hands it to the view model's check, which runs as a detached
 * task so that the press returns at once. Typing and the eye button also go to the view model, and
 * refresh copies its state to the field, the eye and the verify button. The back arrow does not
 * involve the view model: it closes the window directly.
 */
#include "verify_password_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "eye_button.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/input/app_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VerifyPasswordPage::VerifyPasswordPage(QWidget *parent)
    : StateOf<VerifyPasswordPageVm>(parent)
{
    markAsPage();
}

VerifyPasswordPage::~VerifyPasswordPage()
{
    disposeState();
}

void VerifyPasswordPage::initState()
{
    using namespace LoginPageParts;
    QVBoxLayout *column = pageColumn(this);
    auto *top = new QHBoxLayout;
    // Back closes the whole window without a result.
    auto *backArrow = new LoginLink(QStringLiteral("<"), [] { LoginRoutes::closeWindow(); });
    backArrow->setColor(themes::colorText);
    backArrow->setFontSize(18);
    top->addWidget(backArrow);
    top->addStretch();
    column->addLayout(top);
    addHeading(
        column, QStringLiteral("验证账号密码"), QString(), QStringLiteral("验证完成后将自动关闭图案密码"));
    // formRow returns the box and sets row to the layout inside it, so row may be used only after
    // that call.
    QBoxLayout *row = nullptr;
    QWidget *box = formRow(row);
    InputFrame::Options options;
    options.hint = QStringLiteral("请输入密码");
    options.maxLength = LoginRules::passwordMaxLength;
    options.onChanged = [this](const QString &text) { vm()->passwordChanged(text); };
    _password = new AppInput(options);
    // The stretch of 1 gives the field the spare width, and the eye button, added without one,
    // stays at the right edge.
    row->addWidget(_password, 1);
    _eye = new EyeButton([this] { vm()->togglePasswordVisible(); });
    row->addWidget(_eye);
    column->addWidget(box);
    column->addSpacing(24);
    _verify = new LoginButton(QStringLiteral("验证"), [this] {
        detachLogged(
            vm()->verifyAccount(_password->text()), QStringLiteral("VerifyPasswordPageVm.verifyAccount"));
    });
    column->addWidget(_verify);
    column->addSpacing(10);
    column->addWidget(contactRow(QStringLiteral("忘记账号密码? 请 ")));
    column->addStretch();
    connect(vm(), &VerifyPasswordPageVm::changed, this, &VerifyPasswordPage::refresh);
    refresh();
}

void VerifyPasswordPage::refresh()
{
    // The field's masking and the eye's look come from the same flag, so both switch together in
    // one refresh.
    LoginPageParts::setSecret(_password->field(), vm()->passwordVisible());
    _eye->setOpen(vm()->passwordVisible());
    _verify->setActiveLook(vm()->verifyEnabled());
}
