/*
 * Sets up the shared code flow for the phone now bound and chains its steps: the code that was
 * sent is checked, the ticket of that check is passed on, and the next page opens with it.
 */
#include "verify_phone_page_vm.h"

#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"

VerifyPhonePageVm::VerifyPhonePageVm(QObject *parent)
    : VerifyPhonePageVm(Scheduler::system(), parent)
{ }

// Unlike the password page, the length of the code is left to the service.
VerifyPhonePageVm::VerifyPhonePageVm(Scheduler &scheduler, QObject *parent)
    : CodeFlowVm(scheduler,
        {.check = CodeFlowKind::Check::sentUnique,
            .usage = LoginRules::verifyPhoneUsage,
            .notSent = QStringLiteral("验证码检查失败"),
            .checkFailed = QStringLiteral("验证码检查失败")},
        parent)
{ }

VerifyPhonePageVm::~VerifyPhonePageVm() = default;

QList<BaseModel *> VerifyPhonePageVm::createModels()
{
    return {new AccountModel(scheduler())};
}

void VerifyPhonePageVm::codeChanged(const QString &code)
{
    // One character is enough to enable the button.
    setButtonEnabled(!code.isEmpty());
}

QCoro::Task<> VerifyPhonePageVm::sendVerifyCode()
{
    return sendCode(QString());
}

QCoro::Task<> VerifyPhonePageVm::checkVerifyCodeAndRouter(QString code)
{
    auto checking = checkSentCode(std::move(code), QString());
    const std::optional<CheckedCode> checked = co_await std::move(checking);
    // Without a checked code there is no ticket to open the next page with, so this page stays.
    if (!checked)
        co_return;
    auto going = gotoModifyPhonePage(checked->ticket);
    co_await std::move(going);
}

QCoro::Task<> VerifyPhonePageVm::gotoModifyPhonePage(QString ticket)
{
    cancelTimer();
    // Nothing of this object is used after the wait below, so the page may go while it lasts.
    auto opening = LoginRoutes::gotoModifyPhone(ticket);
    co_await std::move(opening);
}
