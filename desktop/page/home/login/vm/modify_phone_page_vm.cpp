#include "modify_phone_page_vm.h"

#include "code_countdown.h"
#include "login_rules.h"
#include "model/account/account_model.h"
#include "module/account/master.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"

#include <QPointer>

ModifyPhonePageVm::ModifyPhonePageVm(QObject *parent)
    : ModifyPhonePageVm(Scheduler::system(), parent)
{ }

ModifyPhonePageVm::ModifyPhonePageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _countdown(new CodeCountdown(scheduler, this))
    , _countryCode(LoginRules::defaultCountryCode)
{
    connect(_countdown, &CodeCountdown::changed, this, &ModifyPhonePageVm::changed);
}

ModifyPhonePageVm::~ModifyPhonePageVm() = default;

QList<BaseModel *> ModifyPhonePageVm::createModels()
{
    return {new AccountModel(_scheduler)};
}

void ModifyPhonePageVm::dispose()
{
    BaseViewModel::dispose();
    cancelTimer();
}

bool ModifyPhonePageVm::counting() const
{
    return _countdown->counting();
}

QString ModifyPhonePageVm::sendButtonText() const
{
    return _countdown->buttonText();
}

void ModifyPhonePageVm::fieldsChanged(const QString &phone, const QString &code)
{
    const bool enabled = !phone.isEmpty() && !code.isEmpty();
    if (_confirmEnabled == enabled)
        return;
    _confirmEnabled = enabled;
    emit changed();
}

QCoro::Task<> ModifyPhonePageVm::sendValidCode(QString phone)
{
    if (counting() || _busy)
        co_return;
    if (phone.isEmpty()) {
        showFail(QStringLiteral("内容不能为空！"));
        co_return;
    }
    QPointer<ModifyPhonePageVm> self(this);
    _busy = true;
    auto sending = model<AccountModel>()->sendValidCode(
        LoginRules::modifyPhoneUsage, LoginRules::identity(_countryCode, phone));
    const std::optional<SendValidCodeDto> sent = co_await std::move(sending);
    if (!self)
        co_return;
    _busy = false;
    if (!sent)
        co_return;
    _receiver = sent->receiver;
    startCountDown(int(sent->countdown));
}

void ModifyPhonePageVm::startCountDown(int seconds)
{
    _countdown->start(seconds);
}

void ModifyPhonePageVm::cancelTimer()
{
    _countdown->cancel();
}

QCoro::Task<> ModifyPhonePageVm::checkAndChange(QString code, QString verifyTicket)
{
    if (!_confirmEnabled || _busy)
        co_return;
    if (!_receiver) {
        showFail(QStringLiteral("请先获取验证码！"));
        co_return;
    }
    QPointer<ModifyPhonePageVm> self(this);
    _busy = true;
    auto checking = model<AccountModel>()->checkValidCode(LoginRules::modifyPhoneUsage, *_receiver, code);
    const std::optional<CheckValidCodeDto> checked = co_await std::move(checking);
    if (!self)
        co_return;
    _busy = false;
    if (!checked)
        co_return;
    auto changing = changeAccount(verifyTicket, checked->ticket);
    co_await std::move(changing);
}

QCoro::Task<> ModifyPhonePageVm::changeAccount(QString verifyTicket, QString validTicket)
{
    if (verifyTicket.isEmpty() || validTicket.isEmpty()) {
        showFail(QStringLiteral("票据异常!"));
        co_return;
    }
    if (_busy)
        co_return;
    QPointer<ModifyPhonePageVm> self(this);
    _busy = true;
    auto changing = model<AccountModel>()->changeAccount(verifyTicket, validTicket);
    const bool done = co_await std::move(changing);
    if (!self)
        co_return;
    _busy = false;
    if (!done)
        co_return;
    showInfo(QStringLiteral("修改成功！"));
    // The change stands even when the account's new number cannot be fetched now: the next refresh
    // brings it.
    try {
        auto refreshing = Master::refreshUserInfo(4);
        co_await std::move(refreshing);
    } catch (const std::exception &error) {
        CommonLog::logError(
            QStringLiteral("ModifyPhonePageVm.refreshUserInfo: ") + QString::fromUtf8(error.what()));
    }
    Routes::routeBackPage();
}
