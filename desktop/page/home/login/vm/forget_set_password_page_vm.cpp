/*
 * Sends a replacement for a forgotten password and closes with true, which gotoForgetSetPassword
 * returns to the page that opened this one; the input checks run in NewPasswordVm.
 */
#include "forget_set_password_page_vm.h"

#include "model/account/account_model.h"
#include "tool/event/scheduler.h"

ForgetSetPasswordPageVm::ForgetSetPasswordPageVm(QObject *parent)
    : ForgetSetPasswordPageVm(Scheduler::system(), parent)
{ }

ForgetSetPasswordPageVm::ForgetSetPasswordPageVm(Scheduler &scheduler, QObject *parent)
    : NewPasswordVm(scheduler, true, parent)
{ }

QCoro::Task<bool> ForgetSetPasswordPageVm::send(AccountModel &account, QString password, QString ticket)
{
    return account.forgetSetPassword(password, ticket);
}

void ForgetSetPasswordPageVm::sent()
{
    back(true);
}
