#pragma once

#include "new_password_vm.h"

// The second forgotten-password page: the new password, twice, sent with the ticket of the code check.
class ForgetSetPasswordPageVm : public NewPasswordVm
{
    Q_OBJECT

public:
    explicit ForgetSetPasswordPageVm(QObject *parent = nullptr);
    explicit ForgetSetPasswordPageVm(Scheduler &scheduler, QObject *parent = nullptr);

protected:
    QCoro::Task<bool> send(AccountModel &account, QString password, QString ticket) override;
    // Back with true.
    void sent() override;
};
