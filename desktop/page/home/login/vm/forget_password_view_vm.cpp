#include "forget_password_view_vm.h"

#include "code_countdown.h"
#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"

#include <QPointer>

ForgetPasswordViewVm::ForgetPasswordViewVm(QObject *parent)
    : ForgetPasswordViewVm(Scheduler::system(), parent)
{ }

ForgetPasswordViewVm::ForgetPasswordViewVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _countdown(new CodeCountdown(scheduler, this))
    , _countryCode(LoginRules::defaultCountryCode)
{
    connect(_countdown, &CodeCountdown::changed, this, &ForgetPasswordViewVm::changed);
}

ForgetPasswordViewVm::~ForgetPasswordViewVm() = default;

QList<BaseModel *> ForgetPasswordViewVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void ForgetPasswordViewVm::dispose()
{
    BaseViewModel::dispose();
    cancelTimer();
}

bool ForgetPasswordViewVm::counting() const
{
    return _countdown->counting();
}

int ForgetPasswordViewVm::countdown() const
{
    return _countdown->countdown();
}

QString ForgetPasswordViewVm::sendButtonText() const
{
    return _countdown->buttonText();
}

void ForgetPasswordViewVm::fieldsChanged(const QString &phone, const QString &code)
{
    const bool enabled = !phone.isEmpty() && !code.isEmpty();
    if (_verifyEnabled == enabled)
        return;
    _verifyEnabled = enabled;
    emit changed();
}

QCoro::Task<> ForgetPasswordViewVm::sendValidCode(QString phone)
{
    if (counting() || _busy)
        co_return;
    if (phone.isEmpty()) {
        showFail(QStringLiteral("内容不能为空！"));
        co_return;
    }
    QPointer<ForgetPasswordViewVm> self(this);
    _busy = true;
    auto asking = model<AccountModel>()->sendValidCode(
        LoginRules::forgetUsage, LoginRules::identity(_countryCode, phone));
    const std::optional<SendValidCodeDto> sent = co_await std::move(asking);
    if (!self)
        co_return;
    _busy = false;
    if (!sent)
        co_return;
    _receiver = sent->receiver;
    startCountDown(int(sent->countdown));
}

QCoro::Task<> ForgetPasswordViewVm::checkCodeAndGoToSetPage(QString code)
{
    if (!_verifyEnabled || _busy)
        co_return;
    if (!counting()) {
        showFail(QStringLiteral("请先获取验证码"));
        co_return;
    }
    if (code.size() < LoginRules::codeLength) {
        showFail(QStringLiteral("输入的位数小于6！"));
        co_return;
    }
    QPointer<ForgetPasswordViewVm> self(this);
    _busy = true;
    auto checking
        = model<AccountModel>()->checkValidCode(LoginRules::forgetUsage, _receiver.value_or(QString()), code);
    const std::optional<CheckValidCodeDto> checked = co_await std::move(checking);
    if (!self)
        co_return;
    _busy = false;
    if (!checked)
        co_return;
    cancelTimer();
    auto setting = LoginRoutes::gotoForgetSetPassword(checked->ticket);
    const bool passwordChanged = co_await std::move(setting);
    if (passwordChanged && self)
        back();
}

void ForgetPasswordViewVm::startCountDown(int seconds)
{
    _countdown->start(seconds);
}

void ForgetPasswordViewVm::cancelTimer()
{
    _countdown->cancel();
}
