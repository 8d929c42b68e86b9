#include "modify_pass_word_sure_page_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"
#include "tool/event/scheduler.h"
#include "tool/route/routes.h"

#include <QPointer>

ModifyPassWordSurePageVm::ModifyPassWordSurePageVm(QObject *parent)
    : ModifyPassWordSurePageVm(Scheduler::system(), parent)
{ }

ModifyPassWordSurePageVm::ModifyPassWordSurePageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> ModifyPassWordSurePageVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void ModifyPassWordSurePageVm::fieldsChanged(const QString &password, const QString &repeat)
{
    const bool enabled = !password.isEmpty() && !repeat.isEmpty();
    if (_confirmEnabled == enabled)
        return;
    _confirmEnabled = enabled;
    emit changed();
}

QCoro::Task<> ModifyPassWordSurePageVm::modifyPassword(QString password, QString repeat, QString ticket)
{
    if (!_confirmEnabled || _busy)
        co_return;
    if (!LoginRules::isAccountPassword(password) || !LoginRules::isAccountPassword(repeat)) {
        showFail(QStringLiteral("请输入6-20位，字母、数字"));
        co_return;
    }
    if (password != repeat) {
        showFail(QStringLiteral("两次密码不一致"));
        co_return;
    }
    QPointer<ModifyPassWordSurePageVm> self(this);
    _busy = true;
    auto changing = model<AccountModel>()->changePassword(password, ticket);
    const bool done = co_await std::move(changing);
    if (!self)
        co_return;
    _busy = false;
    if (done)
        Routes::routeBackPage();
}
