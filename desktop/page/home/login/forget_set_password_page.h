#pragma once

#include "desktop/page/home/login/vm/forget_set_password_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class EyeButton;
class LoginButton;
class LoginLink;

// "/forget_set_password": the new password, twice, sent with the ticket of the code check (the page
// data). The ticket is kept here and nowhere else.
class ForgetSetPasswordPage : public StateOf<ForgetSetPasswordPageVm>
{
    Q_OBJECT

public:
    explicit ForgetSetPasswordPage(QWidget *parent = nullptr);
    ~ForgetSetPasswordPage() override;

    AppInput *passwordInput() const { return _password; }
    AppInput *repeatInput() const { return _repeat; }
    LoginButton *confirmButton() const { return _confirm; }
    LoginLink *backToLogin() const { return _backToLogin; }

protected:
    BaseViewModel *createVM() override { return new ForgetSetPasswordPageVm; }
    void initState() override;

private:
    void refresh();

    QString _ticket;
    AppInput *_password = nullptr;
    EyeButton *_passwordEye = nullptr;
    AppInput *_repeat = nullptr;
    EyeButton *_repeatEye = nullptr;
    LoginButton *_confirm = nullptr;
    LoginLink *_backToLogin = nullptr;
};
