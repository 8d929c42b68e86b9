/*
 * Confirms the user by a code sent to the account's phone, then opens the page for the new
 * password with the ticket of that check. The CodeFlowVm base sends and checks the code, and this
 * class supplies the options and the routing. sendVerifyCode has to be answered before a check can
 * succeed.
 */
#include "modify_pass_word_page_vm.h"

#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"

ModifyPassWordPageVm::ModifyPassWordPageVm(QObject *parent)
    : ModifyPassWordPageVm(Scheduler::system(), parent)
{ }

ModifyPassWordPageVm::ModifyPassWordPageVm(Scheduler &scheduler, QObject *parent)
    : CodeFlowVm(scheduler,
        {.check = CodeFlowKind::Check::sentUnique,
            .usage = LoginRules::modifyPasswordUsage,
            .checksLength = true,
            .notSent = QStringLiteral("验证码检查失败"),
            .checkFailed = QStringLiteral("验证码检查失败")},
        parent)
{ }

ModifyPassWordPageVm::~ModifyPassWordPageVm() = default;

QList<BaseModel *> ModifyPassWordPageVm::createModels()
{
    return {new AccountModel(scheduler())};
}

void ModifyPassWordPageVm::codeChanged(const QString &code)
{
    setButtonEnabled(!code.isEmpty());
}

QCoro::Task<> ModifyPassWordPageVm::sendVerifyCode()
{
    // No number is passed, because the code goes to the phone the account already has.
    return sendCode(QString());
}

QCoro::Task<> ModifyPassWordPageVm::checkVerifyCodeAndRouter(QString code)
{
    auto checking = checkSentCode(std::move(code), QString());
    const std::optional<CheckedCode> checked = co_await std::move(checking);
    // Without a checked code there is no ticket to pass on, so the page stays as it is.
    if (!checked)
        co_return;
    auto opening = LoginRoutes::gotoModifyPasswordSure(checked->ticket);
    co_await std::move(opening);
}
