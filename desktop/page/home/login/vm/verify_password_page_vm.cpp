/*
 * Runs the check in two awaited steps, the password first and the removal of the lock second, and
 * stops after either one if the page has gone meanwhile. The busy flag turns away a second call
 * while the password is being checked.
 */
#include "verify_password_page_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"
#include "module/helper/gesture_lock.h"
#include "tool/event/scheduler.h"
#include "tool/route/routes.h"

#include <QPointer>

VerifyPasswordPageVm::VerifyPasswordPageVm(QObject *parent)
    : VerifyPasswordPageVm(Scheduler::system(), parent)
{ }

VerifyPasswordPageVm::VerifyPasswordPageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> VerifyPasswordPageVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void VerifyPasswordPageVm::passwordChanged(const QString &password)
{
    // Signals when the field turns from empty to filled or back; a second typed character emits
    // nothing.
    if (_verifyEnabled == !password.isEmpty())
        return;
    _verifyEnabled = !password.isEmpty();
    emit changed();
}

void VerifyPasswordPageVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

QCoro::Task<> VerifyPasswordPageVm::verifyAccount(QString password)
{
    if (!_verifyEnabled || _busy)
        co_return;
    if (!LoginRules::isAccountPassword(password)) {
        showFail(QStringLiteral("请输入6-20位，字母、数字密码"));
        co_return;
    }
    // The page can be deleted during either wait; this pointer is null then, and no member is
    // touched.
    QPointer<VerifyPasswordPageVm> self(this);
    _busy = true;
    auto verifying = model<AccountModel>()->verifyAccount(password);
    const bool right = co_await std::move(verifying);
    if (!self)
        co_return;
    // Cleared before the answer is looked at, so a wrong password can be tried again.
    _busy = false;
    if (!right)
        co_return;
    auto removing = GestureLock::remove();
    co_await std::move(removing);
    if (!self)
        co_return;
    showInfo(QStringLiteral("已清除图案密码"));
    Routes::routeBack(true);
}
