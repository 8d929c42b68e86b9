#pragma once

#include "page/base_view_model.h"

// The new-account password page: the password of a number that has no account yet, checked and handed
// back to the code sign-in that asked for it.
class RegisterPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;

    bool confirmEnabled() const { return _confirmEnabled; }
    bool passwordVisible() const { return _passwordVisible; }

    // Recomputes confirmEnabled: the field holds text.
    void passwordChanged(const QString &password);
    void togglePasswordVisible();
    // Goes back with the password when it is one; "请输入6-20位，字母、数字密码" otherwise.
    void setPassWord(const QString &password);

signals:
    void changed();

private:
    bool _confirmEnabled = false;
    bool _passwordVisible = false;
};
