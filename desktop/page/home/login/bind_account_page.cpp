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
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new CloseBtn([] { LoginRoutes::closeWindow(); }));
    column->addLayout(top);
    addHeading(column, QStringLiteral("账号绑定，"), QStringLiteral("请输入您的手机号"),
        QStringLiteral("请输入您注册的手机号，未注册的手机号将自动注册"));

    auto fieldsChanged = [this](const QString &) {
        if (_phone && _code)
            vm()->fieldsChanged(_phone->text(), _code->text());
    };
    column->addWidget(phoneRow(
        QStringLiteral("请输入您的手机号"), [this](int code) { vm()->setCountryCode(code); }, fieldsChanged,
        _country, _phone));
    column->addSpacing(14);
    column->addWidget(codeRow(
        fieldsChanged, vm()->sendButtonText(),
        [this] {
            detachLogged(
                vm()->sendValidCode(_phone->text()), QStringLiteral("BindAccountPageVm.sendValidCode"));
        },
        _code, _codeButton));
    column->addSpacing(14);

    QBoxLayout *passwordLine = nullptr;
    _passwordRow = formRow(passwordLine);
    InputFrame::Options passwordOptions;
    passwordOptions.hint = QStringLiteral("请设置密码");
    passwordOptions.maxLength = LoginRules::passwordMaxLength;
    passwordOptions.onChanged = [this](const QString &text) { vm()->passwordChanged(text); };
    _password = new AppInput(passwordOptions);
    passwordLine->addWidget(_password, 1);
    _eye = new EyeButton([this] { vm()->togglePasswordVisible(); });
    passwordLine->addWidget(_eye);
    column->addWidget(_passwordRow);
    column->addSpacing(24);

    _bind = new LoginButton(QStringLiteral("绑定"), [this] {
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
    refresh();
}

void BindAccountPage::refresh()
{
    BindAccountPageVm *model = vm();
    const bool passwordStep = model->passwordStep();
    _phone->field()->setReadOnly(passwordStep);
    _code->field()->setReadOnly(passwordStep);
    _phone->setEnabled(!passwordStep);
    _code->setEnabled(!passwordStep);
    _passwordRow->setVisible(passwordStep);
    LoginPageParts::setSecret(_password->field(), model->passwordVisible());
    _eye->setOpen(model->passwordVisible());
    LoginPageParts::showCodeButton(_codeButton, model->sendButtonText(), model->counting());
    _bind->setActiveLook(model->bindEnabled());
}
