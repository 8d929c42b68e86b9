#pragma once

#include "desktop/page/home/login/vm/modify_phone_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class CountryCodeSelectView;
class LoginButton;
class LoginLink;

// "/modify_phone" ("修改手机号码"): an SMS code to the new number, then the change with the verify
// ticket of the old phone (the page data).
class ModifyPhonePage : public StateOf<ModifyPhonePageVm>
{
    Q_OBJECT

public:
    explicit ModifyPhonePage(QWidget *parent = nullptr);
    ~ModifyPhonePage() override;

    AppInput *phoneInput() const { return _phone; }
    AppInput *codeInput() const { return _code; }
    LoginLink *codeButton() const { return _codeButton; }
    LoginButton *confirmButton() const { return _confirm; }

protected:
    BaseViewModel *createVM() override { return new ModifyPhonePageVm; }
    void initState() override;

private:
    void refresh();

    QString _verifyTicket;
    CountryCodeSelectView *_country = nullptr;
    AppInput *_phone = nullptr;
    AppInput *_code = nullptr;
    LoginLink *_codeButton = nullptr;
    LoginButton *_confirm = nullptr;
};
