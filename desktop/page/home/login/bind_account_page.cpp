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
    QBoxLayout *phoneRow = nullptr;
    QWidget *phoneBox = formRow(phoneRow);
    _country
        = new CountryCodeSelectView([this](const CountryVo &country) { vm()->setCountryCode(country.code); });
    phoneRow->addWidget(_country);
    InputFrame::Options phoneOptions;
    phoneOptions.hint = QStringLiteral("请输入您的手机号");
    phoneOptions.maxLength = LoginRules::phoneMaxLength;
    phoneOptions.numbers = true;
    phoneOptions.inputFormatters = {InputFormatters::digitsOnly()};
    phoneOptions.onChanged = fieldsChanged;
    _phone = new AppInput(phoneOptions);
    phoneRow->addWidget(_phone, 1);
    column->addWidget(phoneBox);
    column->addSpacing(14);

    QBoxLayout *codeRow = nullptr;
    QWidget *codeBox = formRow(codeRow);
    InputFrame::Options codeOptions;
    codeOptions.hint = QStringLiteral("请输入验证码");
    codeOptions.maxLength = LoginRules::codeLength;
    codeOptions.numbers = true;
    codeOptions.inputFormatters = {InputFormatters::digitsOnly()};
    codeOptions.onChanged = fieldsChanged;
    _code = new AppInput(codeOptions);
    codeRow->addWidget(_code, 1);
    _codeButton = new LoginLink(vm()->sendButtonText(), [this] {
        detachLogged(vm()->sendValidCode(_phone->text()), QStringLiteral("BindAccountPageVm.sendValidCode"));
    });
    codeRow->addWidget(_codeButton);
    column->addWidget(codeBox);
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
    auto *contact = new QHBoxLayout;
    contact->setSpacing(0);
    contact->addWidget(textLabel(QStringLiteral("未收到验证码？ 请 "), 12, true));
    auto *contactLink = new LoginLink(QStringLiteral("联系我们"),
        [] { detachLogged(FeedbackHelper::openQQGroup(), QStringLiteral("FeedbackHelper.openQQGroup")); });
    contactLink->setFontSize(12);
    contact->addWidget(contactLink);
    contact->addStretch();
    column->addLayout(contact);
    column->addStretch();
    _backToLogin = new LoginLink(QStringLiteral("< 返回登录页"), [this] { vm()->back(false); });
    _backToLogin->setColor(themes::colorText());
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
    _codeButton->setText(model->sendButtonText());
    _codeButton->setColor(
        model->counting() ? std::optional<QColor>(themes::colorTextDisable()) : std::nullopt);
    _bind->setActiveLook(model->bindEnabled());
}
