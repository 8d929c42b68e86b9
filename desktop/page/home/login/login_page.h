/*
 * Declares the sign-in page as a view over LoginPageVm: it creates the model, and the model's
 * changes lead to the private refresh(). The accessors hand out the page's controls, which exist
 * only once initState() has run.
 */
#pragma once

#include "desktop/page/home/login/vm/login_page_vm.h"
#include "widget/page/base_state.h"

// Forward declarations are enough because the header holds only pointers to these types; a file
// that uses the controls includes their headers itself.
class AppCheckboxText;
class AppInput;
class CountryCodeSelectView;
class EyeButton;
class LoginButton;
class LoginLink;
class QLabel;
class ThirdLoginButton;

// The first page of the sign-in window: a phone number with a password or an SMS code, the agreement,
// the forgotten password, and the external accounts.
class LoginPage : public StateOf<LoginPageVm>
{
    Q_OBJECT

public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    AppInput *phoneInput() const { return _phone; }
    AppInput *secretInput() const { return _secret; }
    CountryCodeSelectView *countryCode() const { return _country; }
    EyeButton *eyeButton() const { return _eye; }
    LoginLink *codeButton() const { return _codeButton; }
    AppCheckboxText *agreement() const { return _agreement; }
    LoginButton *loginButton() const { return _login; }
    LoginLink *forgetLink() const { return _forget; }
    LoginLink *modeSwitch() const { return _modeSwitch; }
    QWidget *contactRow() const { return _contactRow; }
    QLabel *hintLabel() const { return _hint; }
    // Answers nullptr when no button was made for the platform.
    ThirdLoginButton *thirdButton(OpenPlatform platform) const;

protected:
    // Hands a new model to the base class; the page keeps no pointer to it and reaches it through
    // vm().
    BaseViewModel *createVM() override { return new LoginPageVm; }
    void initState() override;

private:
    void secretEdited(const QString &text);
    void refresh();

    // Null until initState() fills them. The controls belong to the page's widget tree, so the
    // destructor does not delete them.
    CountryCodeSelectView *_country = nullptr;
    AppInput *_phone = nullptr;
    AppInput *_secret = nullptr;
    EyeButton *_eye = nullptr;
    LoginLink *_codeButton = nullptr;
    AppCheckboxText *_agreement = nullptr;
    LoginButton *_login = nullptr;
    LoginLink *_forget = nullptr;
    QWidget *_contactRow = nullptr;
    LoginLink *_modeSwitch = nullptr;
    QLabel *_hint = nullptr;
    QList<ThirdLoginButton *> _thirdButtons;
};
