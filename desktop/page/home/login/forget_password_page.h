/*
 * Ties the phone check's widgets to their view model. The accessors return the pointers that
 * initState sets, so they give null before it has run.
 */
#pragma once

#include "desktop/page/home/login/vm/forget_password_view_vm.h"
#include "widget/page/base_state.h"

// Forward declarations are enough here, as the header uses these classes only through pointers.
class AppInput;
class CountryCodeSelectView;
class LoginButton;
class LoginLink;

// "/forget_password": the phone number proved with an SMS code before a new password is set.
class ForgetPasswordPage : public StateOf<ForgetPasswordViewVm>
{
    Q_OBJECT

public:
    explicit ForgetPasswordPage(QWidget *parent = nullptr);
    ~ForgetPasswordPage() override;

    AppInput *phoneInput() const { return _phone; }
    AppInput *codeInput() const { return _code; }
    CountryCodeSelectView *countryCode() const { return _country; }
    LoginLink *codeButton() const { return _codeButton; }
    LoginButton *verifyButton() const { return _verify; }
    LoginLink *backToLogin() const { return _backToLogin; }

protected:
    BaseViewModel *createVM() override { return new ForgetPasswordViewVm; }
    void initState() override;

private:
    // Uses _codeButton and _verify without a null check, so it may run only after initState has
    // set both.
    void refresh();

    CountryCodeSelectView *_country = nullptr;
    AppInput *_phone = nullptr;
    AppInput *_code = nullptr;
    LoginLink *_codeButton = nullptr;
    LoginButton *_verify = nullptr;
    LoginLink *_backToLogin = nullptr;
};
