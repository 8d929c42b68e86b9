/*
 * Takes a phone number through an SMS code check and hands the ticket it yields to the page that
 * sets the new password. Sending and checking both run in the CodeFlowVm base, steered by the
 * options passed in the constructor. sendValidCode has to come before checkCodeAndGoToSetPage,
 * because the check works on what the send was answered.
 */
#include "forget_password_view_vm.h"

#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"

#include <QPointer>

ForgetPasswordViewVm::ForgetPasswordViewVm(QObject *parent)
    : ForgetPasswordViewVm(Scheduler::system(), parent)
{ }

// The check goes to the receiver the send answer named, and only while the countdown runs.
ForgetPasswordViewVm::ForgetPasswordViewVm(Scheduler &scheduler, QObject *parent)
    : CodeFlowVm(scheduler,
        {.check = CodeFlowKind::Check::sentReceiver,
            .usage = LoginRules::forgetUsage,
            .emptyPhone = QStringLiteral("内容不能为空！"),
            .notCounting = QStringLiteral("请先获取验证码"),
            .checksLength = true},
        parent)
{ }

ForgetPasswordViewVm::~ForgetPasswordViewVm() = default;

QList<BaseModel *> ForgetPasswordViewVm::createModels()
{
    return {new AccountModel(scheduler())};
}

void ForgetPasswordViewVm::fieldsChanged(const QString &phone, const QString &code)
{
    setButtonEnabled(!phone.isEmpty() && !code.isEmpty());
}

QCoro::Task<> ForgetPasswordViewVm::sendValidCode(QString phone)
{
    return sendCode(std::move(phone));
}

QCoro::Task<> ForgetPasswordViewVm::checkCodeAndGoToSetPage(QString code)
{
    QPointer<ForgetPasswordViewVm> self(this);
    auto checking = checkSentCode(std::move(code), QString());
    const std::optional<CheckedCode> checked = co_await std::move(checking);
    if (!checked)
        co_return;
    cancelTimer();
    auto setting = LoginRoutes::gotoForgetSetPassword(checked->ticket);
    const bool passwordChanged = co_await std::move(setting);
    // The next page may stay open for long, and this object can be gone when it answers; self is
    // then null and back() is skipped.
    if (passwordChanged && self)
        back();
}
