/*
 * Moves an account to a new phone number in two steps: a code check on the new number, then a
 * change request that carries two tickets. verifyTicket comes from the caller and stands for the
 * old phone, while validTicket comes out of the check made here. After a change the user data is
 * fetched again before the page is left.
 */
#include "modify_phone_page_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"
#include "module/account/master.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"

#include <QPointer>

ModifyPhonePageVm::ModifyPhonePageVm(QObject *parent)
    : ModifyPhonePageVm(Scheduler::system(), parent)
{ }

// The code is checked against the receiver the send answer named, not the number in the field now.
ModifyPhonePageVm::ModifyPhonePageVm(Scheduler &scheduler, QObject *parent)
    : CodeFlowVm(scheduler,
        {.check = CodeFlowKind::Check::sentReceiver,
            .usage = LoginRules::modifyPhoneUsage,
            .emptyPhone = QStringLiteral("内容不能为空！"),
            .notSent = QStringLiteral("请先获取验证码！")},
        parent)
{ }

ModifyPhonePageVm::~ModifyPhonePageVm() = default;

QList<BaseModel *> ModifyPhonePageVm::createModels()
{
    return {new AccountModel(scheduler())};
}

void ModifyPhonePageVm::fieldsChanged(const QString &phone, const QString &code)
{
    setButtonEnabled(!phone.isEmpty() && !code.isEmpty());
}

QCoro::Task<> ModifyPhonePageVm::sendValidCode(QString phone)
{
    return sendCode(std::move(phone));
}

QCoro::Task<> ModifyPhonePageVm::checkAndChange(QString code, QString verifyTicket)
{
    auto checking = checkSentCode(std::move(code), QString());
    const std::optional<CheckedCode> checked = co_await std::move(checking);
    if (!checked)
        co_return;
    auto changing = changeAccount(verifyTicket, checked->ticket);
    co_await std::move(changing);
}

QCoro::Task<> ModifyPhonePageVm::changeAccount(QString verifyTicket, QString validTicket)
{
    // Both tickets are needed, and changeAccount can also be called directly, so neither is taken
    // for granted even though checkAndChange has just obtained one.
    if (verifyTicket.isEmpty() || validTicket.isEmpty()) {
        showFail(QStringLiteral("票据异常!"));
        co_return;
    }
    // Shares the busy state of the code flow, so a change does not start while that flow is marked
    // busy.
    if (codeBusy())
        co_return;
    QPointer<ModifyPhonePageVm> self(this);
    bool done = false;
    {
        // The inner braces end the mark once the service has answered, so it does not last through
        // the refresh below.
        const BusyMark changing = markBusy();
        auto asking = model<AccountModel>()->changeAccount(verifyTicket, validTicket);
        done = co_await std::move(asking);
    }
    // A change that was not made ends here without a message from this method, and the page stays
    // open for another try.
    if (!self || !done)
        co_return;
    showInfo(QStringLiteral("修改成功！"));
    // The change stands even when the account's new number cannot be fetched now: the next refresh
    // brings it.
    try {
        auto refreshing = Master::refreshUserInfo(4);
        co_await std::move(refreshing);
    } catch (const std::exception &error) {
        // The failure is only logged, and the way back below is taken all the same.
        CommonLog::logError(
            QStringLiteral("ModifyPhonePageVm.refreshUserInfo: ") + QString::fromUtf8(error.what()));
    }
    // No member is touched after the refresh, so self needs no second test here.
    Routes::routeBackPage();
}
