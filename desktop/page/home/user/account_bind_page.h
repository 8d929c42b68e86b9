#pragma once

#include "desktop/page/home/user/vm/account_bind_page_vm.h"
#include "widget/page/base_state.h"

class AppCheckboxText;
class OutlineBtn;
class QLabel;
class QVBoxLayout;

// "账号与安全": phone, password, the three external accounts, the pattern lock and the login devices.
// Rebuilt from the account each time its values change.
class AccountBindPage : public StateOf<AccountBindPageVm>
{
    Q_OBJECT

public:
    explicit AccountBindPage(QWidget *parent = nullptr);
    ~AccountBindPage() override;

    QLabel *phoneValue() const { return _phone; }
    OutlineBtn *phoneButton() const { return _phoneButton; }
    OutlineBtn *passwordButton() const { return _passwordButton; }
    // The row's value and button of a binding type (3 QQ, 4 微信, 5 微博).
    QLabel *boundValue(int type) const;
    OutlineBtn *bindButton(int type) const;
    AppCheckboxText *gestureBox() const { return _gesture; }
    OutlineBtn *devicesButton() const { return _devices; }

protected:
    BaseViewModel *createVM() override { return new AccountBindPageVm; }
    void initState() override;

private:
    void fill();

    QVBoxLayout *_rows = nullptr;
    QWidget *_content = nullptr;
    QLabel *_phone = nullptr;
    OutlineBtn *_phoneButton = nullptr;
    OutlineBtn *_passwordButton = nullptr;
    QLabel *_bound[3] = {};
    OutlineBtn *_bind[3] = {};
    AppCheckboxText *_gesture = nullptr;
    OutlineBtn *_devices = nullptr;
};

// The account pane: a nested navigator (route id 3) whose page "/" is AccountBindPage.
class AccountRoute : public QWidget
{
    Q_OBJECT

public:
    static constexpr int routeId = 3;
    explicit AccountRoute(QWidget *parent = nullptr);
};
