/*
 * Builds the form that binds a phone number and redraws it from the view model. Edits and presses
 * go to the view model, and its changed signal leads back to refresh, which sets the widgets from
 * the model's state. One page serves two steps: at first the phone number and code can be edited,
 * and in the password step they are locked and the password row shows.
 */
#include "bind_account_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "eye_button.h"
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
#include <QLineEdit>
#include <QVBoxLayout>

BindAccountPage::BindAccountPage(QWidget *parent)
    : StateOf<BindAccountPageVm>(parent)
{
    markAsPage();
}

BindAccountPage::~BindAccountPage()
{
    disposeState();
}

void BindAccountPage::initState()
{
    using namespace LoginPageParts;
    QVBoxLayout *column = pageColumn(this);
    addCloseRow(column);
    addHeading(column, QStringLiteral("账号绑定，"), QStringLiteral("请输入您的手机号"),
        QStringLiteral("请输入您注册的手机号，未注册的手机号将自动注册"));

    // The last four arguments are members that are null until this call fills them, so it has to
    // come before refresh and before any press that reads the fields.
    addPhoneAndCode(
        column, QStringLiteral("请输入您的手机号"), vm(),
        [this](const QString &phone, const QString &code) { vm()->fieldsChanged(phone, code); },
        [this](const QString &phone) {
            detachLogged(vm()->sendValidCode(phone), QStringLiteral("BindAccountPageVm.sendValidCode"));
        },
        _country, _phone, _code, _codeButton);
    column->addSpacing(14);

    // Qualified because this class has a passwordRow() of its own, which hides the helper that the
    // using directive brings in.
    _passwordRow = LoginPageParts::passwordRow(
        QStringLiteral("请设置密码"), [this](const QString &text) { vm()->passwordChanged(text); }, _password,
        [this] { vm()->togglePasswordVisible(); }, &_eye);
    column->addWidget(_passwordRow);
    column->addSpacing(24);

    _bind = new LoginButton(QStringLiteral("绑定"), [this] {
        // The texts are read when the button is pressed, so bind gets what the fields hold at that
        // moment.
        detachLogged(vm()->bind(_phone->text(), _code->text(), _password->text()),
            QStringLiteral("BindAccountPageVm.bind"));
    });
    column->addWidget(_bind);
    column->addSpacing(10);
    column->addWidget(contactRow(QStringLiteral("未收到验证码？ 请 ")));
    column->addStretch();
    _backToLogin = new LoginLink(QStringLiteral("< 返回登录页"), [this] { vm()->back(false); });
    _backToLogin->setColor(themes::colorText);
    column->addWidget(_backToLogin, 0, Qt::AlignHCenter);

    connect(vm(), &BindAccountPageVm::changed, this, &BindAccountPage::refresh);
    // The signal tells only of later changes, so the first state is applied by hand. This comes
    // last because refresh uses the widgets made above without checking for null.
    refresh();
}

void BindAccountPage::refresh()
{
    BindAccountPageVm *model = vm();
    const bool passwordStep = model->passwordStep();
    // The locked fields keep their text, which the bind button still reads in the password step.
    _phone->field()->setReadOnly(passwordStep);
    _code->field()->setReadOnly(passwordStep);
    _phone->setEnabled(!passwordStep);
    _code->setEnabled(!passwordStep);
    _passwordRow->setVisible(passwordStep);
    // The helper and the eye are given the same visible flag, not its negation, so the text and
    // the icon stay in step.
    LoginPageParts::setSecret(_password->field(), model->passwordVisible());
    _eye->setOpen(model->passwordVisible());
    LoginPageParts::showCodeButton(_codeButton, model->sendButtonText(), model->counting());
    _bind->setActiveLook(model->bindEnabled());
}
