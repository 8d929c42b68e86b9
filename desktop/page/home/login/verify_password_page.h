#pragma once

#include "desktop/page/home/login/vm/verify_password_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class EyeButton;
class LoginButton;

// "/verify_password" ("验证账号密码"): the account password removes a forgotten pattern lock; the
// sign-in window closes with true.
class VerifyPasswordPage : public StateOf<VerifyPasswordPageVm>
{
    Q_OBJECT

public:
    explicit VerifyPasswordPage(QWidget *parent = nullptr);
    ~VerifyPasswordPage() override;

    AppInput *passwordInput() const { return _password; }
    EyeButton *eye() const { return _eye; }
    LoginButton *verifyButton() const { return _verify; }

protected:
    BaseViewModel *createVM() override { return new VerifyPasswordPageVm; }
    void initState() override;

private:
    void refresh();

    AppInput *_password = nullptr;
    EyeButton *_eye = nullptr;
    LoginButton *_verify = nullptr;
};
