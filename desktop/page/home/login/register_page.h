#pragma once

#include "desktop/page/home/login/vm/register_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class EyeButton;
class LoginButton;
class LoginLink;

// "/register": the password of a new account, asked for by a code sign-in of a number without one.
class RegisterPage : public StateOf<RegisterPageVm>
{
    Q_OBJECT

public:
    explicit RegisterPage(QWidget *parent = nullptr);
    ~RegisterPage() override;

    AppInput *passwordInput() const { return _password; }
    EyeButton *eyeButton() const { return _eye; }
    LoginButton *confirmButton() const { return _confirm; }
    LoginLink *backButton() const { return _back; }

protected:
    BaseViewModel *createVM() override { return new RegisterPageVm; }
    void initState() override;

private:
    void refresh();

    AppInput *_password = nullptr;
    EyeButton *_eye = nullptr;
    LoginButton *_confirm = nullptr;
    LoginLink *_back = nullptr;
};
