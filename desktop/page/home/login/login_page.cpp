/*
 * Builds the sign-in form once, then keeps it in step with its view model. Edits and presses go to
 * the model; its changed signal runs refresh(), which sets texts, visibility and looks again from
 * the model's state. The same row serves the password and the SMS code, and the model's mode
 * decides which controls show. Longer work is started as detached tasks, so a press handler does
 * not wait for the result.
 */
#include "login_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "eye_button.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "module/helper/feedback_helper.h"
#include "third_login_button.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/input/app_input.h"
#include "widget/input/country_code_select_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A short line beside the other ways' title.
QWidget *shortLine()
{
    QWidget *line = ThemedText::divider();
    line->setFixedWidth(40);
    return line;
}

} // namespace

LoginPage::LoginPage(QWidget *parent)
    : StateOf<LoginPageVm>(parent)
{
    markAsPage();
}

LoginPage::~LoginPage()
{
    // Called in this destructor's body, while the page's own members still exist; in a base
    // destructor they would already be gone.
    disposeState();
}

// Searches the buttons in the order they were made. Answers nullptr for a platform without a
// button, and for every platform before initState() has filled the list.
ThirdLoginButton *LoginPage::thirdButton(OpenPlatform platform) const
{
    for (ThirdLoginButton *button : _thirdButtons) {
        if (button->platform() == platform)
            return button;
    }
    return nullptr;
}

void LoginPage::initState()
{
    using namespace LoginPageParts;
    LoginPageVm *model = vm();
    QVBoxLayout *column = pageColumn(this);
    // Passes its own action, so the close button asks the model to go back instead of using the
    // row's default, which closes the window.
    addCloseRow(column, [this] { vm()->back(); });

    _hint
        = addHeading(column, QStringLiteral("您好，"), QStringLiteral("欢迎使用墨岚创作"), model->hintText());

    column->addWidget(phoneRow(
        QStringLiteral("请输入新的手机号"), [this](int code) { vm()->setCountryCode(code); },
        [this](const QString &) {
            // The phone row is made before the secret field, so a change reported during the build
            // would find _secret still null.
            if (_phone && _secret)
                vm()->fieldsChanged(_phone->text(), _secret->text());
        },
        _country, _phone));
    column->addSpacing(14);

    QHBoxLayout *secretRow = nullptr;
    QWidget *secretBox = formRow(secretRow);
    InputFrame::Options secretOptions;
    secretOptions.hint = QStringLiteral("请输入密码");
    _secret = new AppInput(secretOptions);
    // textEdited comes from the user's typing and not from setText(), so text written by code does
    // not run the rules again.
    connect(_secret->field(), &QLineEdit::textEdited, this, &LoginPage::secretEdited);
    secretRow->addWidget(_secret, 1);
    // The eye and the code button share this row; refresh() shows the eye in password mode and the
    // code button in code mode, never both.
    _eye = new EyeButton([this] { vm()->togglePasswordVisible(); });
    secretRow->addWidget(_eye);
    _codeButton = new LoginLink(model->sendButtonText(), [this] {
        detachLogged(vm()->sendVerifyCode(_phone->text()), QStringLiteral("LoginPageVm.sendVerifyCode"));
    });
    secretRow->addWidget(_codeButton);
    column->addWidget(secretBox);
    column->addSpacing(14);

    auto *agreementRow = new QHBoxLayout;
    agreementRow->setSpacing(0);
    _agreement = new AppCheckboxText(
        QStringLiteral("我已阅读并同意 "), false, [this](bool value) { vm()->setAgreed(value); });
    agreementRow->addWidget(_agreement);
    auto *terms = new LoginLink(QStringLiteral("《用户协议》"), [] {
        detachLogged(FeedbackHelper::openUserService(), QStringLiteral("FeedbackHelper.openUserService"));
    });
    // Set to 12, below the link's default of 13, to match the agreement line's other link.
    terms->setFontSize(12);
    agreementRow->addWidget(terms);
    auto *privacy = new LoginLink(QStringLiteral("《隐私政策》"),
        [] { detachLogged(FeedbackHelper::openPrivacy(), QStringLiteral("FeedbackHelper.openPrivacy")); });
    privacy->setFontSize(12);
    agreementRow->addWidget(privacy);
    agreementRow->addStretch();
    column->addLayout(agreementRow);
    column->addSpacing(16);

    _login = new LoginButton(QStringLiteral("登录"), [this] {
        // The inactive look does not block presses, so the model is asked again here; without this
        // check a press on an inactive button would start a sign-in.
        if (vm()->loginEnabled())
            detachLogged(vm()->checkAndLogin(_phone->text(), _secret->text()),
                QStringLiteral("LoginPageVm.checkAndLogin"));
    });
    column->addWidget(_login);
    column->addSpacing(10);

    auto *linksRow = new QHBoxLayout;
    linksRow->setSpacing(0);
    _forget = new LoginLink(QStringLiteral("忘记密码？"),
        [] { detachLogged(LoginRoutes::gotoForgetPassword(), QStringLiteral("ForgetPasswordPage.goto")); });
    // Passes the function itself, not its result, so the colour is read at each paint and follows
    // the theme.
    _forget->setColor(themes::colorText);
    linksRow->addWidget(_forget);
    _contactRow = LoginPageParts::contactRow(QStringLiteral("未收到验证码？ 请 "));
    linksRow->addWidget(_contactRow);
    linksRow->addStretch();
    // The secret field keeps its text; it follows the mode's rules from its next edit.
    _modeSwitch = new LoginLink(QString(), [this] { vm()->togglePasswordMode(); });
    linksRow->addWidget(_modeSwitch);
    column->addLayout(linksRow);
    column->addStretch();

    auto *otherRow = new QHBoxLayout;
    otherRow->addStretch();
    otherRow->addWidget(shortLine());
    otherRow->addSpacing(8);
    otherRow->addWidget(ThemedText::text(QStringLiteral("其他登录方式"), 12, fadedText, true));
    otherRow->addSpacing(8);
    otherRow->addWidget(shortLine());
    otherRow->addStretch();
    column->addLayout(otherRow);
    column->addSpacing(12);
    auto *thirdRow = new QHBoxLayout;
    thirdRow->setSpacing(28);
    thirdRow->addStretch();
    // The platform is captured by value: each button's callback keeps its own, although the loop
    // variable is gone by the time of a press.
    for (OpenPlatform platform : {OpenPlatform::qq, OpenPlatform::wx, OpenPlatform::wb}) {
        auto *button = new ThirdLoginButton(platform, [this, platform] {
            detachLogged(vm()->thirdLogin(platform), QStringLiteral("LoginPageVm.thirdLogin"));
        });
        _thirdButtons << button;
        thirdRow->addWidget(button);
    }
    thirdRow->addStretch();
    column->addLayout(thirdRow);

    // Connected after all widgets are made, since refresh() uses them without null checks. The
    // direct call below gives the first state, including the mode switch's text, which starts
    // empty.
    connect(model, &LoginPageVm::changed, this, &LoginPage::refresh);
    refresh();
}

// Limits the secret by the current mode, then reports both fields. In code mode the digit filter
// is listed before the cut: with a length of 6, "12a34567" becomes "1234567" and then "123456",
// while cutting first would leave only "12345".
void LoginPage::secretEdited(const QString &text)
{
    QList<InputFormatter> rules;
    if (vm()->passwordMode()) {
        rules << [](const QString &value) { return value.left(LoginRules::passwordMaxLength); };
    } else {
        rules << InputFormatters::digitsOnly()
              << [](const QString &value) { return value.left(LoginRules::codeLength); };
    }
    InputFormatters::applyToEdit(_secret->field(), text, rules);
    // Reads the fields again instead of using the argument, which holds the text from before the
    // rules.
    vm()->fieldsChanged(_phone->text(), _secret->text());
}

// Sets each control from the model and keeps no state of its own, so it may run any number of
// times. It leaves the texts of the phone and secret fields alone.
void LoginPage::refresh()
{
    LoginPageVm *model = vm();
    const bool passwordMode = model->passwordMode();
    _hint->setText(model->hintText());
    _secret->field()->setPlaceholderText(
        passwordMode ? QStringLiteral("请输入密码") : QStringLiteral("请输入验证码"));
    // A code is readable at all times; a password only while the model says it is visible.
    LoginPageParts::setSecret(_secret->field(), !passwordMode || model->passwordVisible());
    _eye->setVisible(passwordMode);
    _eye->setOpen(model->passwordVisible());
    _codeButton->setVisible(!passwordMode);
    LoginPageParts::showCodeButton(_codeButton, model->sendButtonText(), model->counting());
    _agreement->setValue(model->agreed());
    _login->setActiveLook(model->loginEnabled());
    _forget->setVisible(passwordMode);
    // The help line needs both conditions: code mode, and a code already sent.
    _contactRow->setVisible(!passwordMode && model->codeSent());
    _modeSwitch->setText(passwordMode ? QStringLiteral("验证码登录") : QStringLiteral("密码登录"));
}
