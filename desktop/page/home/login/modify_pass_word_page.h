/*
 * Declares the code check page, which creates its model and redraws its buttons when the model
 * changes. The accessors expose the controls built by initState().
 */
#pragma once

#include "desktop/page/home/login/vm/modify_pass_word_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class LoginButton;
class LoginLink;

// "/modify_password" ("安全验证"): an SMS code to the account's phone before a new password is set.
class ModifyPassWordPage : public StateOf<ModifyPassWordPageVm>
{
    Q_OBJECT

public:
    explicit ModifyPassWordPage(QWidget *parent = nullptr);
    ~ModifyPassWordPage() override;

    AppInput *codeInput() const { return _code; }
    LoginLink *codeButton() const { return _codeButton; }
    LoginButton *verifyButton() const { return _verify; }

protected:
    BaseViewModel *createVM() override { return new ModifyPassWordPageVm; }
    void initState() override;

private:
    void refresh();

    // Null until initState() runs; the widget tree owns them, so the page does not delete them.
    AppInput *_code = nullptr;
    LoginLink *_codeButton = nullptr;
    LoginButton *_verify = nullptr;
};
