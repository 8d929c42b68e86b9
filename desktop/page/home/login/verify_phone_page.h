/*
 * Ties the page to its own view model and hands out its controls by plain pointer, for callers
 * that read or press them.
 */
#pragma once

#include "desktop/page/home/login/vm/verify_phone_page_vm.h"
#include "widget/page/base_state.h"

class AppInput;
class LoginButton;
class LoginLink;

// "/verify_phone" ("验证原手机号"): an SMS code to the phone now bound yields the verify ticket.
class VerifyPhonePage : public StateOf<VerifyPhonePageVm>
{
    Q_OBJECT

public:
    explicit VerifyPhonePage(QWidget *parent = nullptr);
    ~VerifyPhonePage() override;

    AppInput *codeInput() const { return _code; }
    LoginLink *codeButton() const { return _codeButton; }
    LoginButton *verifyButton() const { return _verify; }

protected:
    BaseViewModel *createVM() override { return new VerifyPhonePageVm; }
    void initState() override;

private:
    void refresh();

    // These start as null, so the getters above return null until the controls have been created.
    AppInput *_code = nullptr;
    LoginLink *_codeButton = nullptr;
    LoginButton *_verify = nullptr;
};
