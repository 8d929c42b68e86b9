#include "modify_pass_word_page_vm.h"

#include "code_countdown.h"
#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"

#include <QPointer>

ModifyPassWordPageVm::ModifyPassWordPageVm(QObject *parent)
    : ModifyPassWordPageVm(Scheduler::system(), parent)
{ }

ModifyPassWordPageVm::ModifyPassWordPageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _countdown(new CodeCountdown(scheduler, this))
{
    connect(_countdown, &CodeCountdown::changed, this, &ModifyPassWordPageVm::changed);
}

ModifyPassWordPageVm::~ModifyPassWordPageVm() = default;

QList<BaseModel *> ModifyPassWordPageVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void ModifyPassWordPageVm::dispose()
{
    BaseViewModel::dispose();
    cancelTimer();
}

bool ModifyPassWordPageVm::counting() const
{
    return _countdown->counting();
}

int ModifyPassWordPageVm::countdown() const
{
    return _countdown->countdown();
}

QString ModifyPassWordPageVm::sendButtonText() const
{
    return _countdown->buttonText();
}

void ModifyPassWordPageVm::codeChanged(const QString &code)
{
    if (_verifyEnabled == !code.isEmpty())
        return;
    _verifyEnabled = !code.isEmpty();
    emit changed();
}

QCoro::Task<> ModifyPassWordPageVm::sendVerifyCode()
{
    if (counting() || _busy)
        co_return;
    QPointer<ModifyPassWordPageVm> self(this);
    _busy = true;
    auto sending = model<AccountModel>()->sendVerifyCode(LoginRules::modifyPasswordUsage);
    const std::optional<SendVerifyCodeDto> sent = co_await std::move(sending);
    if (!self)
        co_return;
    _busy = false;
    if (!sent)
        co_return;
    _unique = sent->unique;
    startCountDown(int(sent->countdown));
}

void ModifyPassWordPageVm::startCountDown(int seconds)
{
    _countdown->start(seconds);
}

void ModifyPassWordPageVm::cancelTimer()
{
    _countdown->cancel();
}

QCoro::Task<> ModifyPassWordPageVm::checkVerifyCodeAndRouter(QString code)
{
    if (!_verifyEnabled || _busy)
        co_return;
    if (code.size() < LoginRules::codeLength) {
        showFail(QStringLiteral("输入的位数小于6！"));
        co_return;
    }
    if (!_unique) {
        showFail(QStringLiteral("验证码检查失败"));
        co_return;
    }
    QPointer<ModifyPassWordPageVm> self(this);
    _busy = true;
    auto checking = model<AccountModel>()->checkVerifyCode(LoginRules::modifyPasswordUsage, *_unique, code);
    const std::optional<CheckVerifyCodeDto> checked = co_await std::move(checking);
    if (!self)
        co_return;
    _busy = false;
    if (!checked) {
        showFail(QStringLiteral("验证码检查失败"));
        co_return;
    }
    auto opening = LoginRoutes::gotoModifyPasswordSure(checked->ticket);
    co_await std::move(opening);
}
