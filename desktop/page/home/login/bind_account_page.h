#pragma once

#include "desktop/page/home/login/vm/bind_account_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class CountryCodeSelectView;
class EyeButton;
class LoginButton;
class LoginLink;

// "/bind_account": a phone number for an external account that no account is bound to; a new number
// also sets a password. The page data is the external sign-in (ThirdRegisterData).
class BindAccountPage : public StateOf<BindAccountPageVm>
{
    Q_OBJECT

public:
    explicit BindAccountPage(QWidget *parent = nullptr);
    ~BindAccountPage() override;

    AppInput *phoneInput() const { return _phone; }
    AppInput *codeInput() const { return _code; }
    AppInput *passwordInput() const { return _password; }
    QWidget *passwordRow() const { return _passwordRow; }
    LoginLink *codeButton() const { return _codeButton; }
    LoginButton *bindButton() const { return _bind; }
    LoginLink *backToLogin() const { return _backToLogin; }

protected:
    BaseViewModel *createVM() override { return new BindAccountPageVm; }
    void initState() override;

private:
    void refresh();

    CountryCodeSelectView *_country = nullptr;
    AppInput *_phone = nullptr;
    AppInput *_code = nullptr;
    LoginLink *_codeButton = nullptr;
    QWidget *_passwordRow = nullptr;
    AppInput *_password = nullptr;
    EyeButton *_eye = nullptr;
    LoginButton *_bind = nullptr;
    LoginLink *_backToLogin = nullptr;
};
