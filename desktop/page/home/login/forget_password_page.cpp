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
    disposeState();
}

void ForgetPasswordPage::initState()
{
    using namespace LoginPageParts;
    QVBoxLayout *column = pageColumn(this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new CloseBtn([] { LoginRoutes::closeWindow(); }));
    column->addLayout(top);
    addHeading(column, QStringLiteral("忘记密码"), QStringLiteral("请验证您的账号"),
        QStringLiteral("请输入您注册的手机号，完成验证"));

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
    phoneOptions.hint = QStringLiteral("请输入新的手机号");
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
        detachLogged(
            vm()->sendValidCode(_phone->text()), QStringLiteral("ForgetPasswordViewVm.sendValidCode"));
    });
    codeRow->addWidget(_codeButton);
    column->addWidget(codeBox);
    column->addSpacing(24);

    _verify = new LoginButton(QStringLiteral("验证"), [this] {
        detachLogged(vm()->checkCodeAndGoToSetPage(_code->text()),
            QStringLiteral("ForgetPasswordViewVm.checkCodeAndGoToSetPage"));
    });
    column->addWidget(_verify);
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
    _backToLogin = new LoginLink(QStringLiteral("< 返回登录页"), [this] { vm()->back(); });
    _backToLogin->setColor(themes::colorText());
    column->addWidget(_backToLogin, 0, Qt::AlignHCenter);

    connect(vm(), &ForgetPasswordViewVm::changed, this, &ForgetPasswordPage::refresh);
    refresh();
}

void ForgetPasswordPage::refresh()
{
    _codeButton->setText(vm()->sendButtonText());
    _codeButton->setColor(
        vm()->counting() ? std::optional<QColor>(themes::colorTextDisable()) : std::nullopt);
    _verify->setActiveLook(vm()->verifyEnabled());
}
