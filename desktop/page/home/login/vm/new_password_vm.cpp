/*
 * Checks a new password typed twice and passes it to the subclass through send(), then calls
 * sent() if that returned true. fieldsChanged has to report the field texts first, because
 * modifyPassword relies on _confirmEnabled.
 */
#include "new_password_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"
#include "tool/event/scheduler.h"

#include <QPointer>

NewPasswordVm::NewPasswordVm(Scheduler &scheduler, bool rulesFirst, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _rulesFirst(rulesFirst)
{ }

QList<BaseModel *> NewPasswordVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void NewPasswordVm::fieldsChanged(const QString &password, const QString &repeat)
{
    const bool enabled = !password.isEmpty() && !repeat.isEmpty();
    if (_confirmEnabled == enabled)
        return;
    _confirmEnabled = enabled;
    emit changed();
}

void NewPasswordVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

void NewPasswordVm::toggleRepeatVisible()
{
    _repeatVisible = !_repeatVisible;
    emit changed();
}

// _rulesFirst decides what comes first. With it, a press on empty fields fails the rules test and
// shows the message; without it, the same press returns silently at the first line.
QCoro::Task<> NewPasswordVm::modifyPassword(QString password, QString repeat, QString ticket)
{
    if (!_rulesFirst && (!_confirmEnabled || _busy))
        co_return;
    if (!LoginRules::isAccountPassword(password) || !LoginRules::isAccountPassword(repeat)) {
        showFail(QStringLiteral("请输入6-20位，字母、数字"));
        co_return;
    }
    // Repeats the first test for pages with _rulesFirst, which skipped it above.
    if (!_confirmEnabled || _busy)
        co_return;
    if (password != repeat) {
        showFail(QStringLiteral("两次密码不一致"));
        co_return;
    }
    QPointer<NewPasswordVm> self(this);
    _busy = true;
    auto sending = send(*model<AccountModel>(), password, ticket);
    const bool done = co_await std::move(sending);
    if (!self)
        co_return;
    // Cleared before sent(), since that call may close the page.
    _busy = false;
    if (done)
        sent();
}
