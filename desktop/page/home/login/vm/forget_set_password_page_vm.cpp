#include "forget_set_password_page_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"
#include "tool/event/scheduler.h"

#include <QPointer>

ForgetSetPasswordPageVm::ForgetSetPasswordPageVm(QObject *parent)
    : ForgetSetPasswordPageVm(Scheduler::system(), parent)
{ }

ForgetSetPasswordPageVm::ForgetSetPasswordPageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> ForgetSetPasswordPageVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void ForgetSetPasswordPageVm::fieldsChanged(const QString &password, const QString &repeat)
{
    const bool enabled = !password.isEmpty() && !repeat.isEmpty();
    if (_confirmEnabled == enabled)
        return;
    _confirmEnabled = enabled;
    emit changed();
}

void ForgetSetPasswordPageVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

void ForgetSetPasswordPageVm::toggleRepeatVisible()
{
    _repeatVisible = !_repeatVisible;
    emit changed();
}

QCoro::Task<> ForgetSetPasswordPageVm::modifyPassword(QString password, QString repeat, QString ticket)
{
    const QString invalid = QStringLiteral("请输入6-20位，字母、数字");
    if (!LoginRules::isAccountPassword(password) || !LoginRules::isAccountPassword(repeat)) {
        showFail(invalid);
        co_return;
    }
    if (!_confirmEnabled || _busy)
        co_return;
    if (password != repeat) {
        showFail(QStringLiteral("两次密码不一致"));
        co_return;
    }
    QPointer<ForgetSetPasswordPageVm> self(this);
    _busy = true;
    auto setting = model<AccountModel>()->forgetSetPassword(password, ticket);
    const bool done = co_await std::move(setting);
    if (!self)
        co_return;
    _busy = false;
    if (done)
        back(true);
}
