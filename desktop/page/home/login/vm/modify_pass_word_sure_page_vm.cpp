/*
 * Changes the password of the account through AccountModel::changePassword, with the ticket from
 * the code check. NewPasswordVm tests the input and calls send(), then sent() if the service
 * accepted it, which routes back.
 */
#include "modify_pass_word_sure_page_vm.h"

#include "model/account/account_model.h"
#include "tool/event/scheduler.h"
#include "tool/route/routes.h"

ModifyPassWordSurePageVm::ModifyPassWordSurePageVm(QObject *parent)
    : ModifyPassWordSurePageVm(Scheduler::system(), parent)
{ }

ModifyPassWordSurePageVm::ModifyPassWordSurePageVm(Scheduler &scheduler, QObject *parent)
    : NewPasswordVm(scheduler, false, parent)
{ }

QCoro::Task<bool> ModifyPassWordSurePageVm::send(AccountModel &account, QString password, QString ticket)
{
    return account.changePassword(password, ticket);
}

void ModifyPassWordSurePageVm::sent()
{
    Routes::routeBackPage();
}
