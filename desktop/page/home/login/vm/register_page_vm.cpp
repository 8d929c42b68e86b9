/*
 * Keeps the confirm button in step with the password field and, on confirm, either shows the
 * format hint or hands the password to back() as the page's result.
 */
#include "register_page_vm.h"

#include "login_rules.h"

void RegisterPageVm::passwordChanged(const QString &password)
{
    const bool enabled = !password.isEmpty();
    if (_confirmEnabled == enabled)
        return;
    _confirmEnabled = enabled;
    emit changed();
}

void RegisterPageVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

void RegisterPageVm::setPassWord(const QString &password)
{
    if (!_confirmEnabled)
        return;
    if (!LoginRules::isAccountPassword(password)) {
        showFail(QStringLiteral("请输入6-20位，字母、数字密码"));
        return;
    }
    back(password);
}
