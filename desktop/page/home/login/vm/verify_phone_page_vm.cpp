#include "verify_phone_page_vm.h"

#include "code_countdown.h"
#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"

#include <QPointer>

VerifyPhonePageVm::VerifyPhonePageVm(QObject *parent)
    : VerifyPhonePageVm(Scheduler::system(), parent)
{ }

VerifyPhonePageVm::VerifyPhonePageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _countdown(new CodeCountdown(scheduler, this))
{
    connect(_countdown, &CodeCountdown::changed, this, &VerifyPhonePageVm::changed);
}

VerifyPhonePageVm::~VerifyPhonePageVm() = default;

QList<BaseModel *> VerifyPhonePageVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void VerifyPhonePageVm::dispose()
{
    BaseViewModel::dispose();
    cancelTimer();
}

bool VerifyPhonePageVm::counting() const
{
    return _countdown->counting();
}

int VerifyPhonePageVm::countdown() const
{
    return _countdown->countdown();
}

QString VerifyPhonePageVm::sendButtonText() const
{
    return _countdown->buttonText();
}

void VerifyPhonePageVm::codeChanged(const QString &code)
{
    if (_verifyEnabled == !code.isEmpty())
        return;
    _verifyEnabled = !code.isEmpty();
    emit changed();
}

QCoro::Task<> VerifyPhonePageVm::sendVerifyCode()
{
    if (counting() || _busy)
        co_return;
    QPointer<VerifyPhonePageVm> self(this);
    _busy = true;
    auto sending = model<AccountModel>()->sendVerifyCode(LoginRules::verifyPhoneUsage);
    const std::optional<SendVerifyCodeDto> sent = co_await std::move(sending);
    if (!self)
        co_return;
    _busy = false;
    if (!sent)
        co_return;
    _unique = sent->unique;
    startCountDown(int(sent->countdown));
}

void VerifyPhonePageVm::startCountDown(int seconds)
{
    _countdown->start(seconds);
}

void VerifyPhonePageVm::cancelTimer()
{
    _countdown->cancel();
}

QCoro::Task<> VerifyPhonePageVm::checkVerifyCodeAndRouter(QString code)
{
    if (!_verifyEnabled || _busy)
        co_return;
    if (!_unique) {
        showFail(QStringLiteral("验证码检查失败"));
        co_return;
    }
    QPointer<VerifyPhonePageVm> self(this);
    _busy = true;
    auto checking = model<AccountModel>()->checkVerifyCode(LoginRules::verifyPhoneUsage, *_unique, code);
    const std::optional<CheckVerifyCodeDto> checked = co_await std::move(checking);
    if (!self)
        co_return;
    _busy = false;
    if (!checked) {
        showFail(QStringLiteral("验证码检查失败"));
        co_return;
    }
    auto going = gotoModifyPhonePage(checked->ticket);
    co_await std::move(going);
}

QCoro::Task<> VerifyPhonePageVm::gotoModifyPhonePage(QString ticket)
{
    cancelTimer();
    auto opening = LoginRoutes::gotoModifyPhone(ticket);
    co_await std::move(opening);
}
