/*
 * Declares the page that sets the new password, with a model it creates itself and two password
 * fields. The ticket passes from the page data to the model's submit call.
 */
#pragma once

#include "desktop/page/home/login/vm/modify_pass_word_sure_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class LoginButton;

// "/modify_password_sure" ("修改密码"): the new password, twice, with the ticket of the code check
// (the page data).
class ModifyPassWordSurePage : public StateOf<ModifyPassWordSurePageVm>
{
    Q_OBJECT

public:
    explicit ModifyPassWordSurePage(QWidget *parent = nullptr);
    ~ModifyPassWordSurePage() override;

    AppInput *passwordInput() const { return _password; }
    AppInput *repeatInput() const { return _repeat; }
    LoginButton *confirmButton() const { return _confirm; }

protected:
    BaseViewModel *createVM() override { return new ModifyPassWordSurePageVm; }
    void initState() override;

private:
    void refresh();

    // Empty until initState() reads the page data, and not changed after that.
    QString _ticket;
    // The change callback relies on these starting at null to recognise a half-built form.
    AppInput *_password = nullptr;
    AppInput *_repeat = nullptr;
    LoginButton *_confirm = nullptr;
};
