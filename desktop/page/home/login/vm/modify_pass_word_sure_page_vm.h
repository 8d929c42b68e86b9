#pragma once

#include "new_password_vm.h"

// The second password-change page ("修改密码"): the new password, twice, sent with the ticket of the
// code check; a change taken by the service returns to the home page, which closes the sign-in window.
class ModifyPassWordSurePageVm : public NewPasswordVm
{
    Q_OBJECT

public:
    explicit ModifyPassWordSurePageVm(QObject *parent = nullptr);
    explicit ModifyPassWordSurePageVm(Scheduler &scheduler, QObject *parent = nullptr);

protected:
    QCoro::Task<bool> send(AccountModel &account, QString password, QString ticket) override;
    void sent() override;
};
